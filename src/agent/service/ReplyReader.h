#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Splits the console's byte stream into replies, each ended by CR. A reply may come in
// pieces and several may come in one read; a reply longer than kMaxReply is dropped
// whole (its bytes are skipped up to its CR) and counted, so a hostile or broken peer
// cannot make the agent hold unbounded memory.
class ReplyReader
{
public:
    static constexpr std::size_t kMaxReply = 16 * 1024;

    // Takes one read's bytes; returns the replies completed by them, without their CR.
    std::vector<std::string> feed(std::string_view bytes);
    void reset();

    std::size_t pending() const { return m_partial.size(); }
    int oversized() const { return m_oversized; }

private:
    std::string m_partial;
    bool m_skipping{false};
    int m_oversized{0};
};

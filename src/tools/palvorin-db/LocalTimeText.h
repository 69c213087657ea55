#pragma once

#include <ctime>

// "YYYY-MM-DD HH:MM:SS" of a Unix time in local time, as the log tables keep their times.
// Log lines come in time order, so the text of the last second is kept and reused.
class LocalTimeText
{
public:
    static constexpr int size = 19;

    // A pointer to size characters (not terminated), valid until the next call.
    const char *format(std::time_t seconds);

private:
    std::time_t m_seconds{-1};
    char m_text[48]{};     // room for any int the formatter could meet
};

#include "ReplyReader.h"

#include "AgentLog.h"

#include <utility>

std::vector<std::string> ReplyReader::feed(std::string_view bytes)
{
    std::vector<std::string> replies;
    std::size_t from = 0;
    while (from < bytes.size()) {
        const std::size_t cr = bytes.find('\r', from);
        const std::size_t end = cr == std::string_view::npos ? bytes.size() : cr;
        if (!m_skipping) {
            if (m_partial.size() + (end - from) > kMaxReply) {
                m_skipping = true;
                m_partial.clear();
                m_partial.shrink_to_fit();
                ++m_oversized;
                logWarning(lcAgent) << "reply longer than " << kMaxReply << " bytes dropped";
            } else {
                m_partial.append(bytes.substr(from, end - from));
            }
        }
        if (cr == std::string_view::npos)
            break;
        if (!m_skipping)
            replies.push_back(std::exchange(m_partial, {}));
        m_skipping = false;
        from = cr + 1;
    }
    return replies;
}

void ReplyReader::reset()
{
    m_partial.clear();
    m_skipping = false;
}

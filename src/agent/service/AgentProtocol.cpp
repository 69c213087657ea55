#include "AgentProtocol.h"

#include "WireText.h"

#include <algorithm>

AgentProtocol::AgentProtocol(const std::string &host, const std::string &label, bool windows1252)
    : m_head{clean(host) + '\t' + clean(label) + '\t'}, m_windows1252{windows1252}
{
}

std::string AgentProtocol::clean(std::string_view field, std::size_t maxLength)
{
    return WireText::clean(field, maxLength);
}

std::string AgentProtocol::encode(const std::string &text) const
{
    return m_windows1252 ? WireText::toWindows1252(text) : text;
}

std::string AgentProtocol::decode(std::string_view bytes)
{
    return WireText::decode(bytes);
}

std::string AgentProtocol::withHead(const std::string &payload) const
{
    return encode(m_head + payload);
}

std::string AgentProtocol::sessionReport(const std::vector<SessionLine> &lines) const
{
    // Shorter and shorter fields until the report fits in one segment.
    for (std::size_t limit = kMaxField;; limit /= 2) {
        std::string payload = "ACK\t";
        for (const SessionLine &line : lines) {
            const std::string user = clean(line.user, kMaxField);
            if (user.empty())
                continue;   // a line without a user would end the console's reading
            payload += user;
            payload += '\t';
            payload += clean(line.application, limit);
            payload += '\t';
            payload += clean(line.path, limit);
            payload += '\t';
            payload += clean(line.title, limit);
            payload += '\r';
        }
        std::string bytes = withHead(payload);
        if (bytes.size() <= kMaxMessage || limit <= 8)
            return bytes;
    }
}

std::string AgentProtocol::chatLine(const std::string &user, const std::string &text) const
{
    const std::string payload = "MSG\t" + clean(user) + '\t';
    std::string body = clean(text, kMaxMessage);
    std::string bytes = withHead(payload + body);
    while (bytes.size() > kMaxMessage && !body.empty()) {
        WireText::chop(body, std::max<std::size_t>(1, (bytes.size() - kMaxMessage) / 4));
        bytes = withHead(payload + body);
    }
    return bytes;
}

#include "AgentCommand.h"

#include "WireText.h"

#include <limits>
#include <string_view>

namespace {

// The text before the first TAB; empty when there is none.
std::string_view beforeTab(std::string_view text)
{
    const std::size_t tab = text.find('\t');
    return tab == std::string_view::npos ? std::string_view{} : text.substr(0, tab);
}

// The text after the first TAB; all of it when there is none.
std::string_view afterTab(std::string_view text)
{
    const std::size_t tab = text.find('\t');
    return tab == std::string_view::npos ? text : text.substr(tab + 1);
}

} // namespace

AgentCommand AgentCommand::parse(const std::string &reply)
{
    AgentCommand command;
    if (reply.empty())
        return command;   // the reply before the console's first cycle: a lone CR
    const std::string_view rest = afterTab(reply);
    if (WireText::startsWith(reply, "PING\t")) {
        command.kind = Kind::Ping;
    } else if (WireText::startsWith(reply, "OFF\t")) {
        long long mode = 0;
        const bool ok = WireText::toInt(WireText::trimmed(rest), &mode) && mode >= std::numeric_limits<int>::min()
                        && mode <= std::numeric_limits<int>::max();
        command.mode = ok ? int(mode) : 0;
        command.kind = ok ? Kind::Off : Kind::Unknown;
    } else if (WireText::startsWith(reply, "LOGOUT\t")) {
        command.kind = Kind::Logout;
        command.user = std::string{rest};
    } else if (WireText::startsWith(reply, "MSG\t")) {
        command.kind = Kind::Message;
        command.user = std::string{beforeTab(rest)};
        command.text = std::string{afterTab(rest)};
    } else {
        command.kind = Kind::Unknown;
    }
    if (command.kind == Kind::Unknown)
        command.text = reply;
    return command;
}

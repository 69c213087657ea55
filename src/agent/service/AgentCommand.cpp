#include "AgentCommand.h"

#include "agentlink/AgentMessage.h"

AgentCommand AgentCommand::parse(const QString &reply)
{
    AgentCommand command;
    if (reply.isEmpty())
        return command;   // the reply before the console's first cycle: a lone CR
    const QStringView rest = AgentMessage::afterTab(reply);
    const bool hasTab = reply.contains(AgentMessage::kTab);
    if (hasTab && reply.startsWith(u"PING\t")) {
        command.kind = Kind::Ping;
    } else if (hasTab && reply.startsWith(u"OFF\t")) {
        bool ok = false;
        command.mode = rest.trimmed().toInt(&ok);
        command.kind = ok ? Kind::Off : Kind::Unknown;
    } else if (hasTab && reply.startsWith(u"LOGOUT\t")) {
        command.kind = Kind::Logout;
        command.user = rest.toString();
    } else if (hasTab && reply.startsWith(u"MSG\t")) {
        command.kind = Kind::Message;
        command.user = AgentMessage::beforeTab(rest).toString();
        command.text = AgentMessage::afterTab(rest).toString();
    } else {
        command.kind = Kind::Unknown;
    }
    if (command.kind == Kind::Unknown)
        command.text = reply;
    return command;
}

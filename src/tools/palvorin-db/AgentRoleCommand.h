#pragma once

#include <QString>
#include <QStringList>

// palvorin-db create-agent-role: the least-privilege role of workstation agents and log
// writers (PostgreSQL), and a login in it whose password is read from a file or stdin,
// never from the command line.
class AgentRoleCommand
{
public:
    static int run(const QStringList &arguments);

    static constexpr auto roleName = "palvorin_agent";

private:
    static QString readPassword(const QString &file, const QString &login);
    static bool isPlainName(const QString &name);
};

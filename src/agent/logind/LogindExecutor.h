#pragma once

#include "CommandExecutor.h"

#include <functional>
#include <optional>

class LogindCalls;

// Carries out the console's commands through logind: "OFF" 0 powers off, "OFF" 1
// restarts, "LOGOUT" user terminates that user (every session of theirs). Notices go to
// the text terminals of the given ttys.
class LogindExecutor : public CommandExecutor
{
public:
    using UidOf = std::function<std::optional<quint32>(const QString &user)>;

    // uidOf defaults to the password database (exact name).
    explicit LogindExecutor(LogindCalls &calls, UidOf uidOf = {}, QString devDir = QStringLiteral("/dev"));

    void notify(const QStringList &ttys, const QString &text) override;
    bool shutDown(int mode) override;
    bool logOut(const QString &user) override;

    static std::optional<quint32> systemUid(const QString &user);
    // tty1, pts/3: names of terminals; anything else is refused.
    static bool isTerminalName(const QString &tty);

private:
    LogindCalls &m_calls;
    UidOf m_uidOf;
    QString m_devDir;
};

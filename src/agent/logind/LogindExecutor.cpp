#include "LogindExecutor.h"

#include "AgentLog.h"
#include "LogindCalls.h"

#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

LogindExecutor::LogindExecutor(LogindCalls &calls, UidOf uidOf, QString devDir)
    : m_calls{calls}, m_uidOf{uidOf ? std::move(uidOf) : UidOf{&LogindExecutor::systemUid}}, m_devDir{std::move(devDir)}
{
}

std::optional<quint32> LogindExecutor::systemUid(const QString &user)
{
    if (user.isEmpty())
        return std::nullopt;
    passwd entry{};
    passwd *found = nullptr;
    std::vector<char> buffer(16384);
    const QByteArray name = user.toUtf8();
    if (::getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return quint32(found->pw_uid);
}

bool LogindExecutor::isTerminalName(const QString &tty)
{
    static const QRegularExpression pattern{QStringLiteral("^(tty[0-9]{1,3}|pts/[0-9]{1,6})$")};
    return pattern.match(tty).hasMatch();
}

void LogindExecutor::notify(const QStringList &ttys, const QString &text)
{
    const QByteArray bytes = "\r\n*** " + text.toUtf8() + " ***\r\n";
    for (const QString &tty : ttys) {
        if (!isTerminalName(tty)) {
            qCWarning(lcAgent) << "notice not written to" << tty << ": not a terminal name";
            continue;
        }
        const QByteArray path = (m_devDir + u'/' + tty).toLocal8Bit();
        const int fd = ::open(path.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            qCWarning(lcAgent) << "notice not written to" << tty << std::strerror(errno);
            continue;
        }
        if (::write(fd, bytes.constData(), size_t(bytes.size())) < 0)
            qCWarning(lcAgent) << "notice not written to" << tty << std::strerror(errno);
        ::close(fd);
    }
}

bool LogindExecutor::shutDown(int mode)
{
    QString error;
    bool ok = false;
    switch (mode) {
    case 0:
        ok = m_calls.powerOff(false, &error);
        break;
    case 1:
        ok = m_calls.reboot(false, &error);
        break;
    default:
        qCWarning(lcAgent) << "shut-down mode" << mode << "unknown: nothing done";
        return false;
    }
    if (!ok)
        qCWarning(lcAgent) << "logind refused the shut-down:" << error;
    return ok;
}

bool LogindExecutor::logOut(const QString &user)
{
    const std::optional<quint32> uid = m_uidOf(user);
    if (!uid) {
        qCWarning(lcAgent) << "LOGOUT for" << user << ": no such user";
        return false;
    }
    QString error;
    if (!m_calls.terminateUser(*uid, &error)) {
        qCWarning(lcAgent) << "logind refused to log off" << user << ":" << error;
        return false;
    }
    return true;
}

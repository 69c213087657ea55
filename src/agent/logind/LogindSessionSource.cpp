#include "LogindSessionSource.h"

#include "AgentLog.h"

#include <systemd/sd-login.h>

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <vector>

namespace {

// Strings that sd-login hands over, freed on leaving scope.
struct CString
{
    char *p{nullptr};
    ~CString() { std::free(p); }
    QString text() const { return p ? QString::fromUtf8(p) : QString{}; }
};

QString userName(uid_t uid)
{
    passwd entry{};
    passwd *found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return QString::number(uid);
    return QString::fromUtf8(found->pw_name);
}

} // namespace

LogindSessionSource::LogindSessionSource(QObject *parent)
    : SessionSource{parent}
{
    const int r = sd_login_monitor_new("session", &m_monitor);
    if (r < 0) {
        m_monitor = nullptr;
        qCWarning(lcAgent) << "cannot follow logind's sessions:" << std::strerror(-r);
    } else {
        m_notifier = std::make_unique<QSocketNotifier>(sd_login_monitor_get_fd(m_monitor), QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &LogindSessionSource::monitorWoke);
    }
    m_sessions = readSessions();
}

LogindSessionSource::~LogindSessionSource()
{
    m_notifier.reset();
    if (m_monitor)
        sd_login_monitor_unref(m_monitor);
}

void LogindSessionSource::monitorWoke()
{
    sd_login_monitor_flush(m_monitor);
    std::vector<SessionInfo> sessions = readSessions();
    if (sessions == m_sessions)
        return;
    m_sessions = std::move(sessions);
    Q_EMIT changed();
}

std::vector<SessionInfo> LogindSessionSource::readSessions()
{
    std::vector<SessionInfo> result;
    char **ids = nullptr;
    const int count = sd_get_sessions(&ids);
    if (count < 0) {
        qCWarning(lcAgent) << "logind sessions unreadable:" << std::strerror(-count);
        return result;
    }
    for (int i = 0; i < count; ++i) {
        const char *id = ids[i];
        CString klass, state, type, tty, remote;
        uid_t uid = 0;
        if (sd_session_get_class(id, &klass.p) < 0 || std::strcmp(klass.p, "user") != 0)
            continue;   // greeters, lock screens, background sessions
        if (sd_session_get_state(id, &state.p) < 0
            || (std::strcmp(state.p, "active") != 0 && std::strcmp(state.p, "online") != 0))
            continue;   // closing
        if (sd_session_get_uid(id, &uid) < 0)
            continue;
        sd_session_get_type(id, &type.p);
        sd_session_get_tty(id, &tty.p);
        sd_session_get_remote_host(id, &remote.p);
        SessionInfo s;
        s.id = QString::fromUtf8(id);
        s.uid = quint32(uid);
        s.user = userName(uid);
        const QString kind = type.text();
        s.kind = (kind == u"x11" || kind == u"wayland" || kind == u"mir") ? SessionInfo::Kind::Graphical
                                                                          : SessionInfo::Kind::Text;
        s.display = kind == u"x11"       ? SessionInfo::Display::X11
                    : kind == u"wayland" ? SessionInfo::Display::Wayland
                    : kind == u"mir"     ? SessionInfo::Display::Other
                                         : SessionInfo::Display::None;
        s.tty = tty.text();
        s.remoteHost = remote.text();
        result.push_back(std::move(s));
    }
    for (int i = 0; i < count; ++i)
        std::free(ids[i]);
    std::free(ids);
    std::sort(result.begin(), result.end(), [](const SessionInfo &a, const SessionInfo &b) { return a.id < b.id; });
    return result;
}

QString LogindSessionSource::sessionOfProcess(qint64 pid, quint32 uid) const
{
    CString session;
    if (sd_pid_get_session(pid_t(pid), &session.p) < 0)
        return {};
    uid_t owner = 0;
    if (sd_session_get_uid(session.p, &owner) < 0 || owner != uid)
        return {};
    return session.text();
}

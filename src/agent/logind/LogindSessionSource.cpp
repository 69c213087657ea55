#include "LogindSessionSource.h"

#include "AgentLog.h"
#include "IoWatch.h"
#include "SdBusLogindCalls.h"

#include <systemd/sd-login.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/epoll.h>
#include <utility>
#include <vector>

namespace {

// Strings that sd-login hands over, freed on leaving scope.
struct CString
{
    char *p{nullptr};
    ~CString() { std::free(p); }
    std::string text() const { return p ? std::string{p} : std::string{}; }
};

std::string userName(uid_t uid)
{
    passwd entry{};
    passwd *found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::to_string(uid);
    return found->pw_name;
}

} // namespace

LogindSessionSource::LogindSessionSource(SdBusLogindCalls *bus) : m_bus{bus}
{
    const int r = sd_login_monitor_new("session", &m_monitor);
    if (r < 0) {
        m_monitor = nullptr;
        logWarning(lcAgent) << "cannot follow logind's session files: " << std::strerror(-r);
    } else {
        const int events = sd_login_monitor_get_events(m_monitor);
        m_watch = std::make_unique<IoWatch>(sd_login_monitor_get_fd(m_monitor), events < 0 ? std::uint32_t{EPOLLIN} : std::uint32_t(events),
                                            [this](std::uint32_t) { monitorWoke(); });
    }
    if (m_bus) {
        std::string error;
        if (!m_bus->watchSessions([this] { refresh(); }, &error))
            logWarning(lcAgent) << "cannot follow logind's sessions on the bus: " << error;
    }
    m_sessions = readSessions();
}

LogindSessionSource::~LogindSessionSource()
{
    m_watch.reset();   // before the descriptor it watches is closed
    if (m_monitor)
        sd_login_monitor_unref(m_monitor);
}

void LogindSessionSource::monitorWoke()
{
    sd_login_monitor_flush(m_monitor);
    refresh();
}

void LogindSessionSource::refresh()
{
    std::vector<SessionInfo> sessions = readSessions();
    if (sessions == m_sessions)
        return;
    m_sessions = std::move(sessions);
    changed.fire();
}

std::vector<SessionInfo> LogindSessionSource::readSessions()
{
    if (m_bus) {
        std::string error;
        if (const auto records = m_bus->sessions(&error)) {
            if (std::exchange(m_busFailed, false))
                logInfo(lcAgent) << "logind answers on the bus again";
            return reported(*records);
        }
        if (!std::exchange(m_busFailed, true))
            logWarning(lcAgent) << "logind's sessions not readable on the bus: " << error << "; reading sd-login's files";
    }
    return reported(readSdLogin());
}

std::optional<SessionInfo> LogindSessionSource::reported(const LogindSessionRecord &record)
{
    if (record.sessionClass != "user")
        return std::nullopt;   // greeters, lock screens, background sessions
    if (record.state != "active" && record.state != "online")
        return std::nullopt;   // closing
    SessionInfo s;
    s.id = record.id;
    s.uid = record.uid;
    s.user = record.user.empty() ? userName(record.uid) : record.user;
    const std::string &kind = record.type;
    s.kind = (kind == "x11" || kind == "wayland" || kind == "mir") ? SessionInfo::Kind::Graphical : SessionInfo::Kind::Text;
    s.display = kind == "x11"       ? SessionInfo::Display::X11
                : kind == "wayland" ? SessionInfo::Display::Wayland
                : kind == "mir"     ? SessionInfo::Display::Other
                                    : SessionInfo::Display::None;
    s.tty = record.tty;
    s.remoteHost = record.remoteHost;
    return s;
}

std::vector<SessionInfo> LogindSessionSource::reported(const std::vector<LogindSessionRecord> &records)
{
    std::vector<SessionInfo> result;
    for (const LogindSessionRecord &record : records) {
        if (std::optional<SessionInfo> session = reported(record))
            result.push_back(std::move(*session));
    }
    std::sort(result.begin(), result.end(), [](const SessionInfo &a, const SessionInfo &b) { return a.id < b.id; });
    return result;
}

std::vector<LogindSessionRecord> LogindSessionSource::readSdLogin()
{
    std::vector<LogindSessionRecord> result;
    char **ids = nullptr;
    const int count = sd_get_sessions(&ids);
    if (count < 0) {
        logWarning(lcAgent) << "logind sessions unreadable: " << std::strerror(-count);
        return result;
    }
    for (int i = 0; i < count; ++i) {
        const char *id = ids[i];
        CString klass, state, type, tty, remote;
        uid_t uid = 0;
        if (sd_session_get_class(id, &klass.p) < 0 || sd_session_get_state(id, &state.p) < 0
            || sd_session_get_uid(id, &uid) < 0)
            continue;   // gone meanwhile
        sd_session_get_type(id, &type.p);
        sd_session_get_tty(id, &tty.p);
        sd_session_get_remote_host(id, &remote.p);
        LogindSessionRecord record;
        record.id = id;
        record.uid = std::uint32_t(uid);
        record.sessionClass = klass.text();
        record.state = state.text();
        record.type = type.text();
        record.tty = tty.text();
        record.remoteHost = remote.text();
        result.push_back(std::move(record));
    }
    for (int i = 0; i < count; ++i)
        std::free(ids[i]);
    std::free(ids);
    return result;
}

std::string LogindSessionSource::sessionOfProcess(std::int64_t pid, std::uint32_t uid) const
{
    if (pid <= 0)
        return {};   // 0 would ask for the agent's own session
    CString session;
    if (sd_pid_get_session(pid_t(pid), &session.p) < 0)
        return {};
    uid_t owner = 0;
    if (sd_session_get_uid(session.p, &owner) < 0 || owner != uid)
        return {};
    return session.text();
}

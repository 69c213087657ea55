#include "ActivityRecorder.h"
#include "ActivitySpool.h"
#include "LocalTime.h"
#include "RecorderLog.h"
#include "SessionTable.h"

#include <ctime>
#include <fstream>
#include <vector>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

constexpr const char *kHeartbeat = "heartbeat";
constexpr const char *kRunning = "running";
constexpr const char *kBoot = "boot";

std::int64_t systemSecs()
{
    return std::int64_t(std::time(nullptr));
}

// Calls fn on the recorder while it exists.
template<typename... Args, typename Fn>
std::function<void(Args...)> whileAlive(const std::shared_ptr<bool> &alive, Fn fn)
{
    return [weak = std::weak_ptr<bool>{alive}, fn](Args... args) {
        if (!weak.expired())
            fn(args...);
    };
}

} // namespace

ActivityRecorder::ActivityRecorder(SessionTable &table, ActivitySpool &spool, std::string equipo, std::string ip)
    : m_spool{spool}, m_equipo{std::move(equipo)}, m_ip{std::move(ip)}, m_clock{systemSecs}
{
    m_heartbeat.setInterval(kDefaultHeartbeatMs);
    m_heartbeat.setCallback([this] { beat(); });
    table.sessionOpened.connect(
        whileAlive<const SessionInfo &>(m_alive, [this](const SessionInfo &session) { sessionOpened(session); }));
    table.sessionClosed.connect(
        whileAlive<const SessionInfo &>(m_alive, [this](const SessionInfo &session) { sessionClosed(session); }));
    table.activityChanged.connect(whileAlive<const SessionInfo &, const SessionLine &>(
        m_alive, [this](const SessionInfo &session, const SessionLine &line) { activityChanged(session, line); }));
}

void ActivityRecorder::start(const std::string &bootId, std::int64_t bootSecs)
{
    const std::optional<std::int64_t> last = LocalTime::parse(m_spool.state(kHeartbeat));
    const bool crashed = m_spool.state(kRunning) == "1";
    const std::string previousBoot = m_spool.state(kBoot);
    if (crashed) {
        const std::int64_t end = last ? *last : now();
        logWarning(lcRecorder) << "the previous run did not stop: rows left open are closed at "
                               << LocalTime::isoText(end).substr(0, 19);
        ActivityEvent close;
        close.kind = ActivityEvent::Kind::CloseOpen;
        close.equipo = m_equipo;
        close.timeSecs = end;
        record(close);
        service(ActivityEvent::ServiceType::ServiceStopped, end);
    }
    if (!bootId.empty() && bootId != previousBoot) {
        if (!previousBoot.empty() && last)
            service(ActivityEvent::ServiceType::ComputerOff, *last);
        service(ActivityEvent::ServiceType::ComputerOn, bootSecs != 0 ? bootSecs : now());
        m_spool.setState(kBoot, bootId);
    }
    service(ActivityEvent::ServiceType::ServiceStarted, now());
    m_spool.setState(kRunning, "1");
    m_running = true;
    beat();
    m_heartbeat.start();
}

void ActivityRecorder::stop()
{
    if (!m_running)
        return;
    const std::int64_t time = now();
    closeAll(m_windows, ActivityEvent::Log::Windows, time);
    closeAll(m_apps, ActivityEvent::Log::Apps, time);
    closeAll(m_sessions, ActivityEvent::Log::Sessions, time);
    service(ActivityEvent::ServiceType::ServiceStopped, time);
    m_heartbeat.stop();
    m_spool.setState(kHeartbeat, LocalTime::isoText(time));
    m_spool.setState(kRunning, "0");
    m_running = false;
}

void ActivityRecorder::beat()
{
    m_spool.setState(kHeartbeat, LocalTime::isoText(now()));
}

void ActivityRecorder::sessionOpened(const SessionInfo &session)
{
    if (m_running)
        openRow(m_sessions, ActivityEvent::Log::Sessions, session.id, OpenRow{session.user, {}, {}, {}, now()});
}

void ActivityRecorder::sessionClosed(const SessionInfo &session)
{
    const std::int64_t time = now();
    closeRow(m_windows, ActivityEvent::Log::Windows, session.id, time);
    closeRow(m_apps, ActivityEvent::Log::Apps, session.id, time);
    closeRow(m_sessions, ActivityEvent::Log::Sessions, session.id, time);
}

void ActivityRecorder::activityChanged(const SessionInfo &session, const SessionLine &activity)
{
    if (!m_running)
        return;
    const std::int64_t time = now();
    const auto app = m_apps.find(session.id);
    const bool sameApp = app != m_apps.end() && app->second.version == activity.application && app->second.path == activity.path;
    const auto window = m_windows.find(session.id);
    const bool sameWindow = window != m_windows.end() && window->second.title == activity.title
                            && window->second.version == activity.application && window->second.path == activity.path;
    if (!sameWindow)
        closeRow(m_windows, ActivityEvent::Log::Windows, session.id, time);
    if (!sameApp) {
        closeRow(m_apps, ActivityEvent::Log::Apps, session.id, time);
        if (!activity.application.empty())
            openRow(m_apps, ActivityEvent::Log::Apps, session.id, OpenRow{session.user, activity.path, activity.application, {}, time});
    }
    if (!sameWindow && !activity.title.empty()) {
        openRow(m_windows, ActivityEvent::Log::Windows, session.id,
                OpenRow{session.user, activity.path, activity.application, activity.title, time});
    }
}

void ActivityRecorder::openRow(Rows &rows, ActivityEvent::Log log, const std::string &sessionId, const OpenRow &row)
{
    ActivityEvent event;
    event.log = log;
    event.equipo = m_equipo;
    event.usuario = row.usuario;
    event.path = row.path;
    event.version = row.version;
    event.title = row.title;
    event.startSecs = row.startSecs;
    record(event);
    rows.insert_or_assign(sessionId, row);
}

void ActivityRecorder::closeRow(Rows &rows, ActivityEvent::Log log, const std::string &sessionId, std::int64_t nowSecs)
{
    const auto it = rows.find(sessionId);
    if (it == rows.end())
        return;
    ActivityEvent event;
    event.kind = ActivityEvent::Kind::Close;
    event.log = log;
    event.equipo = m_equipo;
    event.usuario = it->second.usuario;
    event.startSecs = it->second.startSecs;
    event.timeSecs = nowSecs;
    rows.erase(it);
    record(event);
}

void ActivityRecorder::closeAll(Rows &rows, ActivityEvent::Log log, std::int64_t nowSecs)
{
    std::vector<std::string> ids;
    ids.reserve(rows.size());
    for (const auto &[id, row] : rows)
        ids.push_back(id);
    for (const std::string &id : ids)
        closeRow(rows, log, id, nowSecs);
}

void ActivityRecorder::service(ActivityEvent::ServiceType type, std::int64_t timeSecs)
{
    ActivityEvent event;
    event.log = ActivityEvent::Log::Service;
    event.equipo = m_equipo;
    event.ip = m_ip;
    event.type = int(type);
    event.timeSecs = timeSecs;
    record(event);
}

void ActivityRecorder::record(const ActivityEvent &event)
{
    if (!m_spool.append(event))
        logWarning(lcRecorder) << "an activity event was not kept";
    recorded.fire();
}

std::string ActivityRecorder::currentBootId()
{
    std::ifstream file{"/proc/sys/kernel/random/boot_id"};
    std::string id;
    std::getline(file, id);
    while (!id.empty() && (id.back() == ' ' || id.back() == '\n' || id.back() == '\r'))
        id.pop_back();
    return id;
}

std::int64_t ActivityRecorder::currentBootSecs()
{
    std::ifstream file{"/proc/stat"};
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("btime ", 0) == 0) {
            try {
                return std::stoll(line.substr(6));
            } catch (const std::exception &) {
                return 0;
            }
        }
    }
    return 0;
}

std::string ActivityRecorder::localAddress()
{
    ifaddrs *interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) {
        logWarning(lcRecorder) << "this computer's addresses unreadable";
        return {};
    }
    std::string v4;
    std::string v6;
    for (const ifaddrs *i = interfaces; i && v4.empty(); i = i->ifa_next) {
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP))
            continue;
        char text[INET6_ADDRSTRLEN] = {};
        if (i->ifa_addr->sa_family == AF_INET) {
            const in_addr &address = reinterpret_cast<const sockaddr_in *>(i->ifa_addr)->sin_addr;
            const std::uint32_t host = ntohl(address.s_addr);
            if ((host >> 24) == 127 || (host >> 16) == 0xa9fe)   // loopback, link-local
                continue;
            if (::inet_ntop(AF_INET, &address, text, sizeof text))
                v4 = text;
        } else if (i->ifa_addr->sa_family == AF_INET6 && v6.empty()) {
            const in6_addr &address = reinterpret_cast<const sockaddr_in6 *>(i->ifa_addr)->sin6_addr;
            if (IN6_IS_ADDR_LOOPBACK(&address) || IN6_IS_ADDR_LINKLOCAL(&address))
                continue;
            if (::inet_ntop(AF_INET6, &address, text, sizeof text))
                v6 = text;
        }
    }
    ::freeifaddrs(interfaces);
    return v4.empty() ? v6 : v4;
}

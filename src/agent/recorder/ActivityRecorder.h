#pragma once

#include "ActivityEvent.h"
#include "SessionInfo.h"
#include "Signal.h"
#include "Timer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

class ActivitySpool;
class SessionTable;

// Turns the session table's stream (sessions opened and closed, active application and window
// changed) into activity-log events in the spool: a log_sessions row per session, a LOG_APPS
// row per stretch an application is the active one, a LOG_WINDOWS row per window title, and
// the service's and computer's starts and stops in log_service.
//
// It keeps a heartbeat time in the spool; a start that finds the previous run did not stop
// (crash, power loss) closes the rows that run left open at that time, and a new boot id
// records the computer off (at the last time known) and on (at boot).
class ActivityRecorder
{
public:
    // Seconds since the epoch (UTC).
    using Clock = std::function<std::int64_t()>;
    static constexpr int kDefaultHeartbeatMs = 30000;

    // The table must outlive the recorder.
    ActivityRecorder(SessionTable &table, ActivitySpool &spool, std::string equipo, std::string ip);
    ActivityRecorder(const ActivityRecorder &) = delete;
    ActivityRecorder &operator=(const ActivityRecorder &) = delete;

    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setHeartbeatMs(int ms) { m_heartbeat.setInterval(ms); }

    // bootId: this boot's identity (/proc/sys/kernel/random/boot_id); bootSecs: when it
    // booted (0: not known).
    void start(const std::string &bootId, std::int64_t bootSecs);
    // Closes every open row and records the service stopped.
    void stop();
    // Writes the heartbeat time now.
    void beat();
    bool isRunning() const { return m_running; }

    // After events went into the spool.
    Signal<> recorded;

    // This computer's boot id and boot time as the kernel tells them (empty, 0 when unknown).
    static std::string currentBootId();
    static std::int64_t currentBootSecs();
    // The first non-loopback IPv4 address of this computer (else IPv6, else empty).
    static std::string localAddress();

private:
    struct OpenRow
    {
        std::string usuario;
        std::string path;
        std::string version;
        std::string title;
        std::int64_t startSecs{0};
    };
    using Rows = std::unordered_map<std::string, OpenRow>;

    void sessionOpened(const SessionInfo &session);
    void sessionClosed(const SessionInfo &session);
    void activityChanged(const SessionInfo &session, const SessionLine &activity);
    void closeRow(Rows &rows, ActivityEvent::Log log, const std::string &sessionId, std::int64_t nowSecs);
    void closeAll(Rows &rows, ActivityEvent::Log log, std::int64_t nowSecs);
    void openRow(Rows &rows, ActivityEvent::Log log, const std::string &sessionId, const OpenRow &row);
    void service(ActivityEvent::ServiceType type, std::int64_t timeSecs);
    void record(const ActivityEvent &event);
    std::int64_t now() const { return m_clock(); }

    ActivitySpool &m_spool;
    std::string m_equipo;
    std::string m_ip;
    Clock m_clock;
    Timer m_heartbeat;
    bool m_running{false};
    // Whether this object still exists, for the table's callbacks (they stay connected for
    // the table's life).
    std::shared_ptr<bool> m_alive{std::make_shared<bool>(true)};
    Rows m_sessions;
    Rows m_apps;
    Rows m_windows;
};

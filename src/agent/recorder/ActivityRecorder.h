#pragma once

#include "ActivityEvent.h"
#include "SessionInfo.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>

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
class ActivityRecorder : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    static constexpr int kDefaultHeartbeatMs = 30000;

    ActivityRecorder(SessionTable &table, ActivitySpool &spool, QString equipo, QString ip, QObject *parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setHeartbeatMs(int ms) { m_heartbeat.setInterval(ms); }

    // bootId: this boot's identity (/proc/sys/kernel/random/boot_id); bootTime: when it booted.
    void start(const QString &bootId, const QDateTime &bootTime);
    // Closes every open row and records the service stopped.
    void stop();
    // Writes the heartbeat time now.
    void beat();

    // This computer's boot id and boot time as the kernel tells them.
    static QString currentBootId();
    static QDateTime currentBootTime();
    // The first non-loopback IPv4 address of this computer (else IPv6, else empty).
    static QString localAddress();

private:
    struct OpenRow
    {
        QString usuario;
        QString path;
        QString version;
        QString title;
        QDateTime start;
    };

    void sessionOpened(const SessionInfo &session);
    void sessionClosed(const SessionInfo &session);
    void activityChanged(const SessionInfo &session, const SessionLine &activity);
    void closeRow(QHash<QString, OpenRow> &rows, ActivityEvent::Log log, const QString &sessionId, const QDateTime &now);
    void openRow(QHash<QString, OpenRow> &rows, ActivityEvent::Log log, const QString &sessionId, const OpenRow &row);
    void service(ActivityEvent::ServiceType type, const QDateTime &time);
    void record(const ActivityEvent &event);
    QDateTime now() const;

    ActivitySpool &m_spool;
    QString m_equipo;
    QString m_ip;
    Clock m_clock;
    QTimer m_heartbeat;
    bool m_running{false};
    QHash<QString, OpenRow> m_sessions;
    QHash<QString, OpenRow> m_apps;
    QHash<QString, OpenRow> m_windows;
};

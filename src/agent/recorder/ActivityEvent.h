#pragma once

#include <QDateTime>
#include <QString>

// One thing the agent records in the activity logs: a row to add, the end of a row it added
// before, or the end of every row this workstation left open (after a crash or power loss).
struct ActivityEvent
{
    enum class Kind { Insert = 0, Close = 1, CloseOpen = 2 };
    enum class Log { Sessions = 0, Apps = 1, Windows = 2, Service = 3 };
    // log_service.TYPE, as the reports name them.
    enum class ServiceType { ServiceStarted = 0, ServiceStopped = 1, ComputerOn = 2, ComputerOff = 3 };

    Kind kind{Kind::Insert};
    Log log{Log::Sessions};
    QString equipo;
    QString usuario;
    QString path;
    QString version;     // the application's name
    QString title;
    QString ip;          // log_service
    int type{0};         // log_service
    QDateTime start;     // the row's TIME_START (Insert and Close)
    QDateTime time;      // Close, CloseOpen: the end; log_service: TIME

    bool operator==(const ActivityEvent &) const = default;
};

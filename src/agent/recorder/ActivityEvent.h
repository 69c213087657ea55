#pragma once

#include <cstdint>
#include <string>

// One thing the agent records in the activity logs: a row to add, the end of a row it added
// before, or the end of every row this workstation left open (after a crash or power loss).
// Texts are UTF-8; times are seconds since the epoch (UTC), 0 for none.
struct ActivityEvent
{
    enum class Kind { Insert = 0, Close = 1, CloseOpen = 2 };
    enum class Log { Sessions = 0, Apps = 1, Windows = 2, Service = 3 };
    // log_service.TYPE, as the reports name them.
    enum class ServiceType { ServiceStarted = 0, ServiceStopped = 1, ComputerOn = 2, ComputerOff = 3 };

    Kind kind{Kind::Insert};
    Log log{Log::Sessions};
    std::string equipo;
    std::string usuario;
    std::string path;
    std::string version;       // the application's name
    std::string title;
    std::string ip;            // log_service
    int type{0};               // log_service
    std::int64_t startSecs{0}; // the row's TIME_START (Insert and Close)
    std::int64_t timeSecs{0};  // Close, CloseOpen: the end; log_service: TIME

    bool operator==(const ActivityEvent &) const = default;
};

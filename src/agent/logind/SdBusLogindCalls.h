#pragma once

#include "LogindCalls.h"
#include "LogindSessionRecord.h"
#include "Timer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct sd_bus;
struct sd_bus_slot;

// logind's manager over the system bus (sd-bus), one blocking call per method; the bus is
// the one DBUS_SYSTEM_BUS_ADDRESS names, else the system's own. The connection is attached
// to the service's event loop, which reads what logind announces.
class SdBusLogindCalls : public LogindCalls
{
public:
    // A blocking call never waits longer than this for logind.
    static constexpr std::uint64_t kCallTimeoutUs = 5'000'000;
    // After the bus was lost, the next attempt to watch it again.
    static constexpr int kRewatchMs = 5000;

    SdBusLogindCalls();
    ~SdBusLogindCalls() override;
    SdBusLogindCalls(const SdBusLogindCalls &) = delete;
    SdBusLogindCalls &operator=(const SdBusLogindCalls &) = delete;

    bool powerOff(bool interactive, std::string *error) override;
    bool reboot(bool interactive, std::string *error) override;
    bool terminateUser(std::uint32_t uid, std::string *error) override;

    // Every session logind lists (ListSessions), with the properties the agent reports;
    // nullopt, with the bus's error in *error, when logind could not be asked.
    std::optional<std::vector<LogindSessionRecord>> sessions(std::string *error);
    // Calls changed (from the event loop) whenever logind announces a session new or
    // removed. False with *error when the bus cannot be watched.
    bool watchSessions(std::function<void()> changed, std::string *error);

private:
    struct Callbacks;   // sd-bus's callbacks
    friend struct Callbacks;

    bool open(std::string *error);
    bool call(const char *method, const char *signature, std::string *error, int argument);
    // After a blocking call: a connection the call found closed is let go of.
    void afterCall();
    void busLost();
    // Lets go of a connection that closed; while sessions are watched, they are watched again
    // on another one after kRewatchMs.
    void releaseClosedBus();
    void closeBus();
    void rewatch();

    sd_bus *m_bus{nullptr};
    sd_bus_slot *m_disconnected{nullptr};
    std::vector<sd_bus_slot *> m_matches;
    std::function<void()> m_changed;
    // Calls m_changed after sd-bus's callbacks have returned.
    Timer m_announce;
    // Lets go of a lost connection outside sd-bus's callbacks.
    Timer m_release;
    Timer m_rewatch;
};

#pragma once

#include "LogindCalls.h"
#include "LogindSessionRecord.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;
struct sd_bus;
struct sd_bus_slot;

// logind's manager over the system bus (sd-bus), one blocking call per method; the bus is
// the one DBUS_SYSTEM_BUS_ADDRESS names, else the system's own.
class SdBusLogindCalls : public LogindCalls
{
public:
    // A blocking call never waits longer than this for logind.
    static constexpr quint64 kCallTimeoutUs = 5'000'000;
    // After the bus was lost, the next attempt to watch it again.
    static constexpr int kRewatchMs = 5000;

    SdBusLogindCalls();
    ~SdBusLogindCalls() override;
    SdBusLogindCalls(const SdBusLogindCalls &) = delete;
    SdBusLogindCalls &operator=(const SdBusLogindCalls &) = delete;

    bool powerOff(bool interactive, QString *error) override;
    bool reboot(bool interactive, QString *error) override;
    bool terminateUser(quint32 uid, QString *error) override;

    // Every session logind lists (ListSessions), with the properties the agent reports;
    // nullopt, with the bus's error in *error, when logind could not be asked.
    std::optional<std::vector<LogindSessionRecord>> sessions(QString *error);
    // Calls changed (from the Qt event loop) whenever logind announces a session new or
    // removed. False with *error when the bus cannot be watched.
    bool watchSessions(std::function<void()> changed, QString *error);

private:
    bool open(QString *error);
    bool call(const char *method, const char *signature, QString *error, int argument);
    // After a blocking call: what came meanwhile waits in sd-bus's queue, not on the socket.
    void afterCall();
    void dispatch();
    void closeBus();
    void rewatch();

    QObject m_context;   // for the timers and the notifier: gone with this object
    sd_bus *m_bus{nullptr};
    std::vector<sd_bus_slot *> m_matches;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_changed;
    bool m_pending{false};
};

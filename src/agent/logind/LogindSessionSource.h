#pragma once

#include "LogindSessionRecord.h"
#include "SessionSource.h"

#include <memory>
#include <optional>

class IoWatch;
class SdBusLogindCalls;
struct sd_login_monitor;

// The workstation's sessions from systemd-logind: every user session that is active or
// online (graphical: x11, wayland, mir; text: tty and remote), with its user. They are read
// from logind's manager on the system bus (and from sd-login's files while the bus cannot be
// asked), and followed without polling: logind's SessionNew and SessionRemoved signals, and
// sd-login's monitor descriptor, which also sees a session's state change.
class LogindSessionSource : public SessionSource
{
public:
    // bus: logind's manager (null: sd-login alone).
    explicit LogindSessionSource(SdBusLogindCalls *bus);
    ~LogindSessionSource() override;
    LogindSessionSource(const LogindSessionSource &) = delete;
    LogindSessionSource &operator=(const LogindSessionSource &) = delete;

    std::vector<SessionInfo> sessions() const override { return m_sessions; }
    std::string sessionOfProcess(std::int64_t pid, std::uint32_t uid) const override;

    // Reads the sessions again; fires changed when they differ.
    void refresh();

    // The session the agent reports for what logind says of it; nothing for sessions that
    // are not a user's (greeter, lock screen, background) or are closing.
    static std::optional<SessionInfo> reported(const LogindSessionRecord &record);
    static std::vector<SessionInfo> reported(const std::vector<LogindSessionRecord> &records);
    // sd-login's view of the sessions (its files under /run/systemd).
    static std::vector<LogindSessionRecord> readSdLogin();

private:
    void monitorWoke();
    std::vector<SessionInfo> readSessions();

    SdBusLogindCalls *m_bus{nullptr};
    bool m_busFailed{false};
    sd_login_monitor *m_monitor{nullptr};
    std::unique_ptr<IoWatch> m_watch;
    std::vector<SessionInfo> m_sessions;
};

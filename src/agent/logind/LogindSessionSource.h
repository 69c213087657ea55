#pragma once

#include "LogindSessionRecord.h"
#include "SessionSource.h"

#include <QSocketNotifier>

#include <memory>
#include <optional>

class SdBusLogindCalls;
struct sd_login_monitor;

// The workstation's sessions from systemd-logind: every user session that is active or
// online (graphical: x11, wayland, mir; text: tty and remote), with its user. They are read
// from logind's manager on the system bus (and from sd-login's files while the bus cannot be
// asked), and followed without polling: logind's SessionNew and SessionRemoved signals, and
// sd-login's monitor descriptor, which also sees a session's state change.
class LogindSessionSource : public SessionSource
{
    Q_OBJECT

public:
    // bus: logind's manager (null: sd-login alone).
    explicit LogindSessionSource(SdBusLogindCalls *bus, QObject *parent = nullptr);
    ~LogindSessionSource() override;

    std::vector<SessionInfo> sessions() const override { return m_sessions; }
    QString sessionOfProcess(qint64 pid, quint32 uid) const override;

    // Reads the sessions again; emits changed() when they differ.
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
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<SessionInfo> m_sessions;
};

#pragma once

#include "SessionSource.h"

#include <QSocketNotifier>

#include <memory>

struct sd_login_monitor;

// The workstation's sessions from systemd-logind (sd-login): every user session that is
// active or online (graphical: x11, wayland, mir; text: tty and remote), with its user.
// Follows logind's session changes through its monitor descriptor: no polling.
class LogindSessionSource : public SessionSource
{
    Q_OBJECT

public:
    explicit LogindSessionSource(QObject *parent = nullptr);
    ~LogindSessionSource() override;

    std::vector<SessionInfo> sessions() const override { return m_sessions; }
    QString sessionOfProcess(qint64 pid, quint32 uid) const override;

    static std::vector<SessionInfo> readSessions();

private:
    void monitorWoke();

    sd_login_monitor *m_monitor{nullptr};
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<SessionInfo> m_sessions;
};

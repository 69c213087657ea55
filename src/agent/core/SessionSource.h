#pragma once

#include "SessionInfo.h"

#include <QObject>

#include <vector>

// Where the agent learns who is logged on: logind on a real workstation, a file in tests.
// Emits changed() whenever the list may differ; sessions() is read afterwards.
class SessionSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Active sessions of users (not greeters), sorted by id.
    virtual std::vector<SessionInfo> sessions() const = 0;
    // The session a local process belongs to, owned by that uid; empty when none.
    virtual QString sessionOfProcess(qint64 pid, quint32 uid) const = 0;
    // Activity the source knows itself for a session (the file source in tests). False
    // when the session's helper is to tell.
    virtual bool activityOf(const QString &sessionId, SessionLine *line) const
    {
        Q_UNUSED(sessionId);
        Q_UNUSED(line);
        return false;
    }

Q_SIGNALS:
    void changed();
};

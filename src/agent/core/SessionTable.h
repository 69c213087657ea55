#pragma once

#include "SessionInfo.h"

#include <QHash>
#include <QObject>

#include <vector>

// The workstation's sessions as the console is told about them: the session source's list
// merged with each session's activity (active application, its path, the window title).
//
// It is also the agent's stream of activity events: a session opened or closed, and the
// active application or window of a session changed. Whatever records the workstation's
// activity subscribes to these signals.
class SessionTable : public QObject
{
    Q_OBJECT

public:
    explicit SessionTable(QString unknownApplication, QObject *parent = nullptr);

    void setSessions(const std::vector<SessionInfo> &sessions);
    // Activity of a session (user field ignored); unknown session ids are ignored.
    void setActivity(const QString &sessionId, const SessionLine &activity);
    void clearActivity(const QString &sessionId);

    const std::vector<SessionInfo> &sessions() const { return m_sessions; }
    const SessionInfo *find(const QString &sessionId) const;
    // One line per session, in session order.
    std::vector<SessionLine> lines() const;

Q_SIGNALS:
    void sessionOpened(const SessionInfo &session);
    void sessionClosed(const SessionInfo &session);
    void activityChanged(const SessionInfo &session, const SessionLine &activity);

private:
    SessionLine lineOf(const SessionInfo &session) const;

    QString m_unknownApplication;
    std::vector<SessionInfo> m_sessions;
    QHash<QString, SessionLine> m_activity;
};

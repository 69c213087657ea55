#pragma once

#include "SessionInfo.h"
#include "Signal.h"

#include <string>
#include <unordered_map>
#include <vector>

// The workstation's sessions as the console is told about them: the session source's list
// merged with each session's activity (active application, its path, the window title).
//
// It is also the agent's stream of activity events: a session opened or closed, and the
// active application or window of a session changed. Whatever records the workstation's
// activity connects to these signals.
class SessionTable
{
public:
    explicit SessionTable(std::string unknownApplication);

    void setSessions(const std::vector<SessionInfo> &sessions);
    // Activity of a session (user field ignored); unknown session ids are ignored.
    void setActivity(const std::string &sessionId, const SessionLine &activity);
    void clearActivity(const std::string &sessionId);

    const std::vector<SessionInfo> &sessions() const { return m_sessions; }
    const SessionInfo *find(const std::string &sessionId) const;
    // One line per session, in session order.
    std::vector<SessionLine> lines() const;

    Signal<const SessionInfo &> sessionOpened;
    Signal<const SessionInfo &> sessionClosed;
    Signal<const SessionInfo &, const SessionLine &> activityChanged;

private:
    SessionLine lineOf(const SessionInfo &session) const;

    std::string m_unknownApplication;
    std::vector<SessionInfo> m_sessions;
    std::unordered_map<std::string, SessionLine> m_activity;
};

#include "SessionTable.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

SessionTable::SessionTable(std::string unknownApplication) : m_unknownApplication{std::move(unknownApplication)} {}

const SessionInfo *SessionTable::find(const std::string &sessionId) const
{
    for (const SessionInfo &s : m_sessions) {
        if (s.id == sessionId)
            return &s;
    }
    return nullptr;
}

void SessionTable::setSessions(const std::vector<SessionInfo> &sessions)
{
    std::unordered_set<std::string> ids;
    for (const SessionInfo &s : sessions)
        ids.insert(s.id);
    const std::vector<SessionInfo> old = std::exchange(m_sessions, sessions);
    for (const SessionInfo &s : old) {
        if (!ids.contains(s.id)) {
            m_activity.erase(s.id);
            sessionClosed.fire(s);
        }
    }
    for (const SessionInfo &s : m_sessions) {
        const bool known = std::any_of(old.begin(), old.end(), [&](const SessionInfo &o) { return o.id == s.id; });
        if (!known)
            sessionOpened.fire(s);
    }
}

void SessionTable::setActivity(const std::string &sessionId, const SessionLine &activity)
{
    const SessionInfo *session = find(sessionId);
    if (!session)
        return;
    SessionLine line = activity;
    line.user = session->user;
    const auto it = m_activity.find(sessionId);
    if (it != m_activity.end() && it->second == line)
        return;
    m_activity[sessionId] = line;
    activityChanged.fire(*session, line);
}

void SessionTable::clearActivity(const std::string &sessionId)
{
    m_activity.erase(sessionId);
}

SessionLine SessionTable::lineOf(const SessionInfo &session) const
{
    const auto it = m_activity.find(session.id);
    if (it != m_activity.end())
        return it->second;
    SessionLine line{session.user, {}, {}, {}};
    if (session.kind == SessionInfo::Kind::Text) {
        line.title = session.tty;
        if (!session.remoteHost.empty())
            line.title += (line.title.empty() ? "" : " ") + session.remoteHost;
    } else {
        line.application = m_unknownApplication;   // no helper (yet), or a desktop it cannot read
    }
    return line;
}

std::vector<SessionLine> SessionTable::lines() const
{
    std::vector<SessionLine> lines;
    lines.reserve(m_sessions.size());
    for (const SessionInfo &s : m_sessions)
        lines.push_back(lineOf(s));
    return lines;
}

#include "SessionTable.h"

#include <QSet>

SessionTable::SessionTable(QString unknownApplication, QObject *parent)
    : QObject{parent}, m_unknownApplication{std::move(unknownApplication)}
{
}

const SessionInfo *SessionTable::find(const QString &sessionId) const
{
    for (const SessionInfo &s : m_sessions) {
        if (s.id == sessionId)
            return &s;
    }
    return nullptr;
}

void SessionTable::setSessions(const std::vector<SessionInfo> &sessions)
{
    QSet<QString> ids;
    for (const SessionInfo &s : sessions)
        ids.insert(s.id);
    const std::vector<SessionInfo> old = std::exchange(m_sessions, sessions);
    for (const SessionInfo &s : old) {
        if (!ids.contains(s.id)) {
            m_activity.remove(s.id);
            Q_EMIT sessionClosed(s);
        }
    }
    for (const SessionInfo &s : m_sessions) {
        const bool known = std::any_of(old.begin(), old.end(), [&](const SessionInfo &o) { return o.id == s.id; });
        if (!known)
            Q_EMIT sessionOpened(s);
    }
}

void SessionTable::setActivity(const QString &sessionId, const SessionLine &activity)
{
    const SessionInfo *session = find(sessionId);
    if (!session)
        return;
    SessionLine line = activity;
    line.user = session->user;
    const auto it = m_activity.constFind(sessionId);
    if (it != m_activity.constEnd() && *it == line)
        return;
    m_activity.insert(sessionId, line);
    Q_EMIT activityChanged(*session, line);
}

void SessionTable::clearActivity(const QString &sessionId)
{
    m_activity.remove(sessionId);
}

SessionLine SessionTable::lineOf(const SessionInfo &session) const
{
    const auto it = m_activity.constFind(session.id);
    if (it != m_activity.constEnd())
        return *it;
    SessionLine line{session.user, {}, {}, {}};
    if (session.kind == SessionInfo::Kind::Text) {
        line.title = session.tty;
        if (!session.remoteHost.isEmpty())
            line.title += (line.title.isEmpty() ? QString{} : QStringLiteral(" ")) + session.remoteHost;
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

#include "FileSessionSource.h"

#include "AgentLog.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

FileSessionSource::FileSessionSource(const QString &path, QObject *parent)
    : SessionSource{parent}, m_path{path}
{
    m_watcher.addPath(QFileInfo{path}.absolutePath());
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FileSessionSource::reload);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FileSessionSource::reload);
    reload();
}

void FileSessionSource::reload()
{
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
    QFile file{m_path};
    if (!file.open(QIODevice::ReadOnly))
        return;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcAgent) << "session file" << m_path << error.errorString();
        return;   // half-written: the next change brings the whole file
    }
    std::vector<SessionInfo> sessions;
    QHash<QString, SessionLine> activity;
    const QJsonArray list = document.object().value(u"sessions").toArray();
    for (const QJsonValue &value : list) {
        const QJsonObject o = value.toObject();
        SessionInfo s;
        s.id = o.value(u"id").toString();
        s.user = o.value(u"user").toString();
        s.uid = quint32(o.value(u"uid").toInteger());
        s.kind = o.value(u"kind").toString() == u"text" ? SessionInfo::Kind::Text : SessionInfo::Kind::Graphical;
        const QString display = o.value(u"display").toString();
        s.display = display == u"x11"       ? SessionInfo::Display::X11
                    : display == u"wayland" ? SessionInfo::Display::Wayland
                                            : SessionInfo::Display::None;
        s.tty = o.value(u"tty").toString();
        s.remoteHost = o.value(u"remoteHost").toString();
        if (o.contains(u"application")) {
            activity.insert(s.id, {s.user, o.value(u"application").toString(), o.value(u"path").toString(),
                                   o.value(u"title").toString()});
        }
        sessions.push_back(std::move(s));
    }
    std::sort(sessions.begin(), sessions.end(), [](const SessionInfo &a, const SessionInfo &b) { return a.id < b.id; });
    if (sessions == m_sessions && activity == m_activity)
        return;
    m_sessions = std::move(sessions);
    m_activity = std::move(activity);
    Q_EMIT changed();
}

QString FileSessionSource::sessionOfProcess(qint64 pid, quint32 uid) const
{
    Q_UNUSED(pid);
    for (const SessionInfo &s : m_sessions) {
        if (s.uid == uid && s.kind == SessionInfo::Kind::Graphical)
            return s.id;
    }
    return {};
}

bool FileSessionSource::activityOf(const QString &sessionId, SessionLine *line) const
{
    const auto it = m_activity.constFind(sessionId);
    if (it == m_activity.constEnd())
        return false;
    *line = *it;
    return true;
}

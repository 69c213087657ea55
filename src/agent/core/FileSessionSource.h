#pragma once

#include "SessionSource.h"

#include <QFileSystemWatcher>
#include <QHash>

// Sessions listed in a JSON file, re-read when the file changes (written in place or
// replaced). For tests and demonstrations:
//   {"sessions": [{"id": "3", "user": "ana", "uid": 1000, "kind": "graphical",
//                  "display": "x11", "tty": "", "application": "Writer",
//                  "path": "/usr/bin/writer", "title": "Doc1"}]}
// A session with "application" set reports that activity itself; one without it takes
// its activity from its helper, as a real session does.
class FileSessionSource : public SessionSource
{
    Q_OBJECT

public:
    explicit FileSessionSource(const QString &path, QObject *parent = nullptr);

    std::vector<SessionInfo> sessions() const override { return m_sessions; }
    QString sessionOfProcess(qint64 pid, quint32 uid) const override;
    bool activityOf(const QString &sessionId, SessionLine *line) const override;

private:
    void reload();

    QString m_path;
    QFileSystemWatcher m_watcher{this};
    std::vector<SessionInfo> m_sessions;
    QHash<QString, SessionLine> m_activity;
};

#pragma once

#include "SessionSource.h"

#include <memory>
#include <string>
#include <unordered_map>

class IoWatch;

// Sessions listed in a JSON file, re-read when the file changes (written in place or
// replaced; followed with inotify on its folder). For tests and demonstrations:
//   {"sessions": [{"id": "3", "user": "ana", "uid": 1000, "kind": "graphical",
//                  "display": "x11", "tty": "", "application": "Writer",
//                  "path": "/usr/bin/writer", "title": "Doc1"}]}
// A session with "application" set reports that activity itself; one without it takes
// its activity from its helper, as a real session does.
class FileSessionSource : public SessionSource
{
public:
    explicit FileSessionSource(const std::string &path);
    ~FileSessionSource() override;
    FileSessionSource(const FileSessionSource &) = delete;
    FileSessionSource &operator=(const FileSessionSource &) = delete;

    std::vector<SessionInfo> sessions() const override { return m_sessions; }
    std::string sessionOfProcess(std::int64_t pid, std::uint32_t uid) const override;
    bool activityOf(const std::string &sessionId, SessionLine *line) const override;

private:
    void reload();
    void folderChanged();

    std::string m_path;
    std::string m_name;       // the file's name in its folder
    int m_inotify{-1};        // watches the folder
    std::unique_ptr<IoWatch> m_watch;
    std::vector<SessionInfo> m_sessions;
    std::unordered_map<std::string, SessionLine> m_activity;
};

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

    std::vector<SessionInfo> sessions() const override { return m_sessions; }
    std::string sessionOfProcess(std::int64_t pid, std::uint32_t uid) const override;
    bool activityOf(const std::string &sessionId, SessionLine *line) const override;

private:
    void reload();

    std::string m_path;
    // Implementation details (inotify descriptor and its watch) are the implementer's.
    std::vector<SessionInfo> m_sessions;
    std::unordered_map<std::string, SessionLine> m_activity;
};

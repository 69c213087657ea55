#include "FileSessionSource.h"

#include "AgentLog.h"
#include "IoWatch.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// What the file names in the folder: written in place, replaced by a rename, created.
constexpr std::uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_MODIFY;

// A text member; empty when missing or of another type.
std::string text(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

std::uint32_t number(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return 0;
    return static_cast<std::uint32_t>(it->get<std::int64_t>());
}

} // namespace

FileSessionSource::FileSessionSource(const std::string &path)
    : m_path{path}
{
    const std::size_t slash = m_path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string{"."} : slash == 0 ? std::string{"/"} : m_path.substr(0, slash);
    m_name = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0 || ::inotify_add_watch(m_inotify, folder.c_str(), kFileEvents | IN_ONLYDIR) < 0) {
        logWarning(lcAgent) << "changes of the session file " << m_path << " not followed: " << std::strerror(errno);
    } else {
        m_watch = std::make_unique<IoWatch>(m_inotify, EPOLLIN, [this](std::uint32_t) { folderChanged(); });
    }
    reload();
}

FileSessionSource::~FileSessionSource()
{
    m_watch.reset();
    if (m_inotify >= 0)
        ::close(m_inotify);
}

void FileSessionSource::folderChanged()
{
    bool ours = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if ((event->mask & IN_Q_OVERFLOW) || (event->len > 0 && m_name == event->name))
                ours = true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    // Once for all the changes that came together.
    if (ours)
        reload();
}

void FileSessionSource::reload()
{
    std::ifstream file{m_path, std::ios::binary};
    if (!file)
        return;
    std::ostringstream contents;
    contents << file.rdbuf();
    std::vector<SessionInfo> sessions;
    std::unordered_map<std::string, SessionLine> activity;
    try {
        const nlohmann::json document = nlohmann::json::parse(contents.str());
        static const nlohmann::json kNone = nlohmann::json::object();
        const auto list = document.is_object() ? document.find("sessions") : document.end();
        if (list != document.end() && list->is_array()) {
            for (const nlohmann::json &value : *list) {
                const nlohmann::json &o = value.is_object() ? value : kNone;
                SessionInfo s;
                s.id = text(o, "id");
                s.user = text(o, "user");
                s.uid = number(o, "uid");
                s.kind = text(o, "kind") == "text" ? SessionInfo::Kind::Text : SessionInfo::Kind::Graphical;
                const std::string display = text(o, "display");
                s.display = display == "x11"       ? SessionInfo::Display::X11
                            : display == "wayland" ? SessionInfo::Display::Wayland
                                                   : SessionInfo::Display::None;
                s.tty = text(o, "tty");
                s.remoteHost = text(o, "remoteHost");
                if (o.contains("application"))
                    activity[s.id] = {s.user, text(o, "application"), text(o, "path"), text(o, "title")};
                sessions.push_back(std::move(s));
            }
        }
    } catch (const nlohmann::json::exception &error) {
        logWarning(lcAgent) << "session file " << m_path << ": " << error.what();
        return;   // half-written: the next change brings the whole file
    }
    std::sort(sessions.begin(), sessions.end(), [](const SessionInfo &a, const SessionInfo &b) { return a.id < b.id; });
    if (sessions == m_sessions && activity == m_activity)
        return;
    m_sessions = std::move(sessions);
    m_activity = std::move(activity);
    changed.fire();
}

std::string FileSessionSource::sessionOfProcess(std::int64_t pid, std::uint32_t uid) const
{
    (void)pid;
    for (const SessionInfo &s : m_sessions) {
        if (s.uid == uid && s.kind == SessionInfo::Kind::Graphical)
            return s.id;
    }
    return {};
}

bool FileSessionSource::activityOf(const std::string &sessionId, SessionLine *line) const
{
    const auto it = m_activity.find(sessionId);
    if (it == m_activity.end())
        return false;
    *line = it->second;
    return true;
}

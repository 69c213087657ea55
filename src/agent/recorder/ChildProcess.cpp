#include "ChildProcess.h"
#include "EventLoop.h"
#include "IoWatch.h"
#include "RecorderLog.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// glibc 2.36's <sys/pidfd.h> declares its functions without C linkage.
int openPidfd(pid_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

// Frees posix_spawn's attribute objects however start() returns.
struct SpawnSetup
{
    posix_spawnattr_t attributes{};
    posix_spawn_file_actions_t actions{};
    SpawnSetup()
    {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;
};

} // namespace

ChildProcess::ChildProcess() = default;

ChildProcess::~ChildProcess()
{
    m_watch.reset();
    if (m_pidfd >= 0)
        ::close(m_pidfd);
}

bool ChildProcess::start(const std::vector<std::string> &arguments, std::string *error)
{
    if (isRunning() || arguments.empty()) {
        if (error)
            *error = isRunning() ? "already running" : "no program";
        return false;
    }
    SpawnSetup setup;
    // The service blocks and ignores signals it handles itself; the child starts afresh.
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : m_blocked)
        sigaddset(&blocked, signal);
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&setup.attributes, &blocked);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);

    std::vector<char *> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int r = posix_spawn(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
    if (r != 0) {
        if (error)
            *error = arguments[0] + ": " + std::strerror(r);
        return false;
    }
    // Not reaped yet, so the pid is still this child's.
    const int pidfd = openPidfd(pid);
    if (pidfd < 0) {
        const int e = errno;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        if (error)
            *error = std::string{"cannot watch the started program: "} + std::strerror(e);
        return false;
    }
    m_pid = pid;
    m_pidfd = pidfd;
    m_watch = std::make_unique<IoWatch>(m_pidfd, EPOLLIN, [this](std::uint32_t) { reap(); });
    return true;
}

void ChildProcess::terminate()
{
    // Not reaped yet, so the pid cannot be another process's.
    if (isRunning() && ::kill(m_pid, SIGTERM) != 0)
        logWarning(lcRecorder) << "cannot ask process " << m_pid << " to end: " << std::strerror(errno);
}

bool ChildProcess::waitForExit(int timeoutMs)
{
    const long long end = EventLoop::nowMs() + timeoutMs;
    while (isRunning()) {
        const long long left = end - EventLoop::nowMs();
        if (left <= 0)
            return false;
        pollfd fd{m_pidfd, POLLIN, 0};
        const int r = ::poll(&fd, 1, int(left));
        if (r < 0 && errno != EINTR)
            return false;
        if (r > 0)
            reap();
    }
    return true;
}

void ChildProcess::reap()
{
    int status = 0;
    const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
    if (r == 0)
        return;   // not ended after all
    int code = -1;
    if (r < 0)
        logWarning(lcRecorder) << "process " << m_pid << " ended unseen: " << std::strerror(errno);
    else if (WIFEXITED(status))
        code = WEXITSTATUS(status);
    m_watch.reset();
    ::close(m_pidfd);
    m_pidfd = -1;
    m_pid = -1;
    finished.fire(code);
}

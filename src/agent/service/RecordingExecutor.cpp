#include "RecordingExecutor.h"

#include "AgentLog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

RecordingExecutor::RecordingExecutor(std::string path)
    : m_path{std::move(path)}
{
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0)
        logWarning(lcAgent) << "cannot record commands in " << m_path << ": " << std::strerror(errno);
}

RecordingExecutor::~RecordingExecutor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void RecordingExecutor::record(const std::string &line)
{
    // One write per line, straight to the file: whoever reads it sees whole lines at once.
    const std::string bytes = line + '\n';
    ssize_t n = -1;
    if (m_fd >= 0) {
        do
            n = ::write(m_fd, bytes.data(), bytes.size());
        while (n < 0 && errno == EINTR);
    }
    if (n != ssize_t(bytes.size())) {
        logWarning(lcAgent) << "cannot record " << line << " in " << m_path << ": "
                            << (n < 0 ? std::strerror(errno) : "short write");
    }
}

void RecordingExecutor::notify(const std::vector<std::string> &ttys, const std::string &text)
{
    std::string joined;
    for (const std::string &tty : ttys) {
        if (!joined.empty())
            joined += ',';
        joined += tty;
    }
    record("NOTICE\t" + joined + '\t' + text);
}

bool RecordingExecutor::shutDown(int mode)
{
    record("OFF\t" + std::to_string(mode));
    return mode == 0 || mode == 1;
}

bool RecordingExecutor::logOut(const std::string &user)
{
    record("LOGOUT\t" + user);
    return true;
}

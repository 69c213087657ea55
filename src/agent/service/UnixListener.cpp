#include "UnixListener.h"

#include "AgentLog.h"
#include "IoWatch.h"
#include "StreamSocket.h"
#include "Timer.h"

#include <cerrno>
#include <cstring>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

UnixListener::UnixListener() = default;

UnixListener::~UnixListener()
{
    close();
}

void UnixListener::close()
{
    m_watch.reset();
    m_retry.reset();
    for (const int fd : m_pending)
        ::close(fd);
    m_pending.clear();
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    m_fd = -1;
}

bool UnixListener::listen(const std::string &path)
{
    close();
    m_path = path;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (m_path.empty() || m_path.size() >= sizeof address.sun_path) {
        m_error = path + ": not a usable socket path";
        return false;
    }
    std::memcpy(address.sun_path, m_path.data(), m_path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_error = std::strerror(errno);
        return false;
    }
    ::unlink(m_path.c_str());   // a socket file the last run left
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (!bound || ::chmod(m_path.c_str(), 0666) != 0 || ::listen(fd, kBacklog) != 0) {
        m_error = path + ": " + std::strerror(errno);
        ::close(fd);
        if (bound)
            ::unlink(m_path.c_str());
        return false;
    }
    m_fd = fd;
    m_watch = std::make_unique<IoWatch>(m_fd, EPOLLIN, [this](std::uint32_t) { acceptAll(); });
    if (!m_watch->isValid()) {
        m_error = path + ": cannot wait for connections";
        close();
        return false;
    }
    return true;
}

void UnixListener::acceptAll()
{
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            m_pending.push_back(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EMFILE || errno == ENFILE) {
            // The connection stays in the backlog, and would wake the loop at once again.
            logWarning(lcAgent) << "session helper not accepted: " << std::strerror(errno)
                                << "; trying again in a second";
            m_watch->setEvents(0);
            if (!m_retry) {
                m_retry = std::make_unique<Timer>([this] {
                    if (m_watch)
                        m_watch->setEvents(EPOLLIN);
                });
                m_retry->setSingleShot(true);
            }
            m_retry->start(kRetryMs);
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            logWarning(lcAgent) << "session helper not accepted: " << std::strerror(errno);
        }
        break;
    }
    // Last: the receiver may destroy the listener.
    if (!m_pending.empty())
        newConnection.fire();
}

std::unique_ptr<StreamSocket> UnixListener::nextPendingConnection()
{
    if (m_pending.empty())
        return nullptr;
    auto socket = std::make_unique<StreamSocket>();
    socket->adopt(m_pending.front());
    m_pending.pop_front();
    return socket;
}

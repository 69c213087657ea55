/*
 * Wraps a non-blocking, close-on-exec eventfd: wake adds one to its counter so a poll() on the
 * descriptor returns, and drain reads until the counter is empty.
 */
#include "EventFd.h"

#include "ViewerLog.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

EventFd::EventFd()
    : m_fd{::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)}
{
    if (m_fd < 0)
        qCWarning(lcViewer) << "eventfd failed:" << std::strerror(errno);
}

EventFd::~EventFd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void EventFd::wake()
{
    const uint64_t one = 1;
    // A full counter fails with EAGAIN but already wakes the poller, so only other errors are
    // logged.
    if (m_fd >= 0 && ::write(m_fd, &one, sizeof one) < 0 && errno != EAGAIN)
        qCWarning(lcViewer) << "eventfd write failed:" << std::strerror(errno);
}

void EventFd::drain()
{
    uint64_t value = 0;
    while (m_fd >= 0 && ::read(m_fd, &value, sizeof value) > 0) {
    }
}

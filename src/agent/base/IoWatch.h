#pragma once

#include <cstdint>
#include <functional>

struct sd_event_source;

// Watches a descriptor on the event loop: the callback gets the epoll events that came
// (EPOLLIN, EPOLLOUT, EPOLLERR, EPOLLHUP). The descriptor stays the owner's; destroy the
// watch before closing it. Destroying the watch from its own callback is allowed.
class IoWatch
{
public:
    using Callback = std::function<void(std::uint32_t events)>;

    IoWatch(int fd, std::uint32_t events, Callback callback);
    ~IoWatch();
    IoWatch(const IoWatch &) = delete;
    IoWatch &operator=(const IoWatch &) = delete;

    bool isValid() const { return m_source != nullptr; }
    int descriptor() const { return m_fd; }
    // EPOLLIN and/or EPOLLOUT; none pauses the watch.
    void setEvents(std::uint32_t events);
    std::uint32_t events() const { return m_events; }

private:
    static int ready(sd_event_source *source, int fd, std::uint32_t revents, void *userdata);

    int m_fd;
    std::uint32_t m_events;
    Callback m_callback;
    sd_event_source *m_source{nullptr};
};

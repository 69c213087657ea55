#include "IoWatch.h"

#include "EventLoop.h"
#include "Log.h"

#include <systemd/sd-event.h>

IoWatch::IoWatch(int fd, std::uint32_t events, Callback callback)
    : m_fd{fd}, m_events{events}, m_callback{std::move(callback)}
{
    const int r = sd_event_add_io(EventLoop::handle(), &m_source, fd, events, &IoWatch::ready, this);
    if (r < 0) {
        m_source = nullptr;
        LogLine{LogLevel::Warning, lcBase} << "cannot watch descriptor " << fd << ": error " << -r;
        return;
    }
    if (events == 0)
        sd_event_source_set_enabled(m_source, SD_EVENT_OFF);
}

IoWatch::~IoWatch()
{
    if (m_source) {
        // The callback may be running (the owner destroys the watch from it): sd-event keeps
        // the source alive until the dispatch has returned.
        sd_event_source_set_userdata(m_source, nullptr);
        sd_event_source_disable_unref(m_source);
    }
}

void IoWatch::setEvents(std::uint32_t events)
{
    m_events = events;
    if (!m_source)
        return;
    if (events == 0) {
        sd_event_source_set_enabled(m_source, SD_EVENT_OFF);
        return;
    }
    sd_event_source_set_io_events(m_source, events);
    sd_event_source_set_enabled(m_source, SD_EVENT_ON);
}

int IoWatch::ready(sd_event_source *, int, std::uint32_t revents, void *userdata)
{
    auto *watch = static_cast<IoWatch *>(userdata);
    if (watch && watch->m_callback) {
        // A copy: the callback may destroy the watch, and with it m_callback.
        const Callback callback = watch->m_callback;
        callback(revents);
    }
    return 0;
}

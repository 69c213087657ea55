/*
 * Wraps an sd-event monotonic time source, created on the first arm and reused after that. Each
 * start moves its due time and re-enables it for one dispatch. For a repeating timer, fired()
 * re-arms before calling the callback, so a stop() or start() made inside the callback wins.
 * singleShot makes a heap timer that deletes itself through EventLoop::post.
 */
#include "Timer.h"

#include "EventLoop.h"
#include "Log.h"

#include <systemd/sd-event.h>

#include <ctime>

namespace {

unsigned long long nowUsec()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Example: 2 s and 500000000 ns give 2500000 microseconds.
    return static_cast<unsigned long long>(ts.tv_sec) * 1000000ULL + ts.tv_nsec / 1000;
}

// Wake-ups of the service's timers may be merged within this much (less work for the CPU).
constexpr unsigned long long kAccuracyUsec = 1000;

} // namespace

Timer::Timer(std::function<void()> onTimeout) : m_onTimeout{std::move(onTimeout)} {}

Timer::~Timer()
{
    if (m_source)
        sd_event_source_disable_unref(m_source);
}

void Timer::start(int ms)
{
    setInterval(ms);
    start();
}

void Timer::start()
{
    m_active = true;
    // The due time counts from now, so an interval of 0 is due at once.
    arm(nowUsec() + static_cast<unsigned long long>(m_intervalMs) * 1000ULL);
}

void Timer::stop()
{
    m_active = false;
    // The source stays allocated, and the next arm() re-enables it.
    if (m_source)
        sd_event_source_set_enabled(m_source, SD_EVENT_OFF);
}

void Timer::arm(unsigned long long dueUsec)
{
    if (!m_source) {
        const int r = sd_event_add_time(EventLoop::handle(), &m_source, CLOCK_MONOTONIC, dueUsec, kAccuracyUsec,
                                        &Timer::fired, this);
        if (r < 0) {
            m_active = false;
            LogLine{LogLevel::Warning, lcBase} << "cannot start a timer: error " << -r;
        }
        return;
    }
    sd_event_source_set_time(m_source, dueUsec);
    // ONESHOT turns the source off after one dispatch, so repetition comes only from fired()
    // re-arming it.
    sd_event_source_set_enabled(m_source, SD_EVENT_ONESHOT);
}

int Timer::fired(sd_event_source *, std::uint64_t, void *userdata)
{
    auto *timer = static_cast<Timer *>(userdata);
    // The next due time counts from this firing, so with a 2000 ms interval a firing at 10.003 s
    // comes next at 12.003 s or later; lateness adds up.
    if (timer->m_singleShot)
        timer->m_active = false;
    else
        timer->arm(nowUsec() + static_cast<unsigned long long>(timer->m_intervalMs) * 1000ULL);
    // A copy: the callback may destroy the timer, and with it m_onTimeout. Nothing of the
    // timer is touched after the call.
    if (timer->m_onTimeout) {
        const std::function<void()> callback = timer->m_onTimeout;
        callback();
    }
    return 0;
}

void Timer::singleShot(int ms, std::function<void()> fn)
{
    auto *timer = new Timer;
    timer->setSingleShot(true);
    timer->setCallback([timer, fn = std::move(fn)] {
        fn();
        // The delete waits until the current dispatch has returned, because this lambda itself
        // lives inside the timer.
        EventLoop::post([timer] { delete timer; });
    });
    timer->start(ms);
}

#pragma once

#include <cstdint>
#include <functional>

struct sd_event_source;

// A timer on the event loop (monotonic clock), repeating or single-shot. Stopping it, or
// destroying it, from its own callback is allowed.
class Timer
{
public:
    explicit Timer(std::function<void()> onTimeout = {});
    ~Timer();
    Timer(const Timer &) = delete;
    Timer &operator=(const Timer &) = delete;

    void setCallback(std::function<void()> onTimeout) { m_onTimeout = std::move(onTimeout); }
    void setInterval(int ms) { m_intervalMs = ms < 0 ? 0 : ms; }
    int interval() const { return m_intervalMs; }
    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isSingleShot() const { return m_singleShot; }

    void start();
    void start(int ms);
    void stop();
    bool isActive() const { return m_active; }

    // fn runs once after ms; the loop owns the timer.
    static void singleShot(int ms, std::function<void()> fn);

private:
    static int fired(sd_event_source *source, std::uint64_t usec, void *userdata);
    void arm(unsigned long long dueUsec);

    std::function<void()> m_onTimeout;
    sd_event_source *m_source{nullptr};
    int m_intervalMs{0};
    bool m_singleShot{false};
    bool m_active{false};
};

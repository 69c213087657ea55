/*
 * Wraps a per-thread sd-event loop: handle creates it on first use in each thread and the
 * thread-local holder releases it at thread exit. run, quit, post and runUntil all act on that
 * same loop, so each works on the calling thread's loop. Signals passed to quitOnSignals are
 * blocked and then watched so that their arrival ends the loop.
 */
#include "EventLoop.h"

#include "Log.h"

#include <systemd/sd-event.h>

#include <csignal>
#include <ctime>
#include <memory>

namespace {

struct LoopHandle
{
    sd_event *event{nullptr};
    ~LoopHandle()
    {
        if (event)
            sd_event_unref(event);
    }
};

thread_local LoopHandle t_loop;

// Runs a posted call once: takes back ownership of the function, drops the source reference post
// obtained, and deletes the function when the call returns.
int posted(sd_event_source *source, void *userdata)
{
    std::unique_ptr<std::function<void()>> fn{static_cast<std::function<void()> *>(userdata)};
    sd_event_source_unref(source);
    (*fn)();
    return 0;
}

} // namespace

namespace EventLoop {

sd_event *handle()
{
    if (!t_loop.event) {
        const int r = sd_event_new(&t_loop.event);
        if (r < 0) {
            LogLine{LogLevel::Critical, lcBase} << "cannot create the event loop: error " << -r;
            std::abort();
        }
    }
    return t_loop.event;
}

int run()
{
    return sd_event_loop(handle());
}

void quit(int code)
{
    sd_event_exit(handle(), code);
}

void quitOnSignals(std::initializer_list<int> signals)
{
    // sd-event only accepts signals that are blocked, so the mask is set on the calling thread
    // first; threads created afterwards inherit it.
    sigset_t mask;
    sigemptyset(&mask);
    for (const int s : signals)
        sigaddset(&mask, s);
    ::sigprocmask(SIG_BLOCK, &mask, nullptr);
    for (const int s : signals) {
        const int r = sd_event_add_signal(handle(), nullptr, s, nullptr, nullptr);   // default: exit
        if (r < 0)
            LogLine{LogLevel::Warning, lcBase} << "cannot watch signal " << s << ": error " << -r;
    }
}

void post(std::function<void()> fn)
{
    auto *copy = new std::function<void()>(std::move(fn));
    sd_event_source *source = nullptr;
    const int r = sd_event_add_defer(handle(), &source, posted, copy);
    if (r < 0) {
        delete copy;
        LogLine{LogLevel::Warning, lcBase} << "cannot post a call: error " << -r;
    }
}

bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    const long long end = nowMs() + timeoutMs;
    while (!done()) {
        const long long left = end - nowMs();
        if (left <= 0)
            return false;
        // The remaining milliseconds become the microsecond timeout of one iteration: 300 ms left
        // gives 300000.
        const int r = sd_event_run(handle(), uint64_t(left) * 1000);
        if (r < 0)
            return done();
        // An exited loop is not waited on further; the result is whatever done reports.
        if (sd_event_get_state(handle()) == SD_EVENT_FINISHED)
            return done();
    }
    return true;
}

long long nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace EventLoop

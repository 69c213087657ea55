#pragma once

#include <functional>
#include <initializer_list>

struct sd_event;

// The service's event loop: the calling thread's sd-event loop. Timers (Timer), descriptors
// (IoWatch) and sd-bus connections all attach to it; nothing in the service polls.
namespace EventLoop {

// The thread's loop (created on first use).
sd_event *handle();
// Runs until quit(); returns quit()'s code.
int run();
void quit(int code = 0);
// Ends run() with code 0 when one of these signals comes (they are blocked and read
// through a descriptor, so no handler runs at an unsafe moment).
void quitOnSignals(std::initializer_list<int> signals);
// Calls fn once from the loop, after what is running now has returned.
void post(std::function<void()> fn);
// Runs the loop until done() is true or timeoutMs have passed; true when done() held.
// For tests and for bounded waits at shut-down.
bool runUntil(const std::function<bool()> &done, int timeoutMs);
// Milliseconds of the monotonic clock.
long long nowMs();

} // namespace EventLoop

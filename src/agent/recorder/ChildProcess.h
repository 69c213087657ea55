#pragma once

#include "Signal.h"

#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

class IoWatch;

// A program this process starts and reaps: spawned without a shell, with standard input from
// /dev/null, standard output and error shared (the journal), no other descriptor, default
// signal handling and only the signals given to setBlockedSignals() blocked. Its end is seen through a pidfd on the event loop, or
// waited for at once (at shut-down, when the loop no longer runs).
// Destroying it leaves a running program running: it ends on its own.
class ChildProcess
{
public:
    ChildProcess();
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Signals the program starts with blocked (one that reads them through a descriptor then
    // gets those sent before it was ready, instead of dying of them).
    void setBlockedSignals(std::vector<int> signals) { m_blocked = std::move(signals); }
    // arguments[0] is the program's path. False with *error when it cannot be started.
    bool start(const std::vector<std::string> &arguments, std::string *error);
    bool isRunning() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    // Asks it to end (SIGTERM).
    void terminate();
    // Waits, blocking, until it ends or timeoutMs pass (finished fires first); true when it ended.
    bool waitForExit(int timeoutMs);

    // Its exit code when it ended, -1 when a signal killed it.
    Signal<int> finished;

private:
    void reap();

    std::vector<int> m_blocked;
    pid_t m_pid{-1};
    int m_pidfd{-1};
    std::unique_ptr<IoWatch> m_watch;
};

#pragma once

#include "Signal.h"

#include <deque>
#include <memory>
#include <string>

class IoWatch;
class StreamSocket;
class Timer;

// A listening Unix stream socket on the service's event loop, for the session helpers.
class UnixListener
{
public:
    static constexpr int kBacklog = 64;
    static constexpr int kRetryMs = 1000;   // out of descriptors: next attempt to accept

    UnixListener();
    ~UnixListener();
    UnixListener(const UnixListener &) = delete;
    UnixListener &operator=(const UnixListener &) = delete;

    // Listens on path, replacing a socket file left there; every local user may connect (the
    // server checks each peer itself). False with errorString() when it cannot.
    bool listen(const std::string &path);
    const std::string &errorString() const { return m_error; }
    // The next accepted connection, or null.
    std::unique_ptr<StreamSocket> nextPendingConnection();

    Signal<> newConnection;

private:
    void acceptAll();
    void close();

    int m_fd{-1};
    std::unique_ptr<IoWatch> m_watch;
    std::unique_ptr<Timer> m_retry;   // out of descriptors: watching again
    std::string m_path;
    std::deque<int> m_pending;
    std::string m_error;
};

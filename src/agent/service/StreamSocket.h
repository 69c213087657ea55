#pragma once

#include "Signal.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class IoWatch;

// A non-blocking stream socket on the service's event loop: the console's TCP connection
// and the session helpers' Unix connections.
//
// Names are resolved by getaddrinfo on a thread of its own, so that a slow name server does
// not hold up the event loop.
class StreamSocket
{
public:
    enum class State { Unconnected, Resolving, Connecting, Connected };

    StreamSocket();
    ~StreamSocket();
    StreamSocket(const StreamSocket &) = delete;
    StreamSocket &operator=(const StreamSocket &) = delete;

    // Takes over a connected descriptor (one a listener accepted).
    void adopt(int fd);
    // Starts connecting; connected or errorOccurred follows.
    void connectToHost(const std::string &host, std::uint16_t port);
    // Closes at once; no signal follows.
    void abort();

    State state() const { return m_state; }
    int descriptor() const { return m_fd; }
    const std::string &errorString() const { return m_error; }
    // What has arrived and not been taken yet.
    std::string readAll() { return std::exchange(m_in, {}); }
    // Queued and sent as the peer takes it.
    void write(const std::string &data);
    // TCP keep-alive probes and no Nagle delay (TCP connections only).
    void setTcpOptions();

    // The socket may be destroyed from any of these.
    Signal<> connected;
    Signal<> readyRead;
    // The peer closed the connection.
    Signal<> disconnected;
    // Connecting, reading or writing failed; the socket is closed (errorString() says why).
    Signal<> errorOccurred;

private:
    struct Lookup;
    // Implementation details are the implementer's; keep the descriptor in m_fd.
    State m_state{State::Unconnected};
    int m_fd{-1};
    std::string m_in;
    std::string m_out;
    std::string m_error;
};

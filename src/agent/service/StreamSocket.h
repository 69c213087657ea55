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
//
// Signals come only from the event loop, never from inside a call to the socket: a failure
// found by write() or connectToHost() is reported once the loop is back, so a caller going
// through a list of sockets is never called back in the middle of it.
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

    void resolved();
    void connectNext();
    void connectFinished();
    void ready(std::uint32_t events);
    // Reads what has come; false when a receiver destroyed or closed the socket.
    bool readable();
    // Sends what is queued; false when the socket failed (reported from the loop unless
    // report is set).
    bool flush(bool report);
    void fail(const std::string &why);
    // fail() once the loop is back.
    void failLater(const std::string &why);
    void closeDescriptor();
    // Fires signal; false when a receiver destroyed the socket or closed or reconnected it.
    bool fireStill(const Signal<> &signal);

    State m_state{State::Unconnected};
    int m_fd{-1};
    std::uint64_t m_connection{0};   // counts closings: tells a connection from the next one
    bool m_failing{false};           // failLater() is pending
    std::unique_ptr<IoWatch> m_watch;
    std::shared_ptr<Lookup> m_lookup;
    std::unique_ptr<IoWatch> m_lookupWatch;
    // False once the socket is destroyed: whatever fired a signal checks it before going on.
    std::shared_ptr<bool> m_alive{std::make_shared<bool>(true)};
    std::string m_in;
    std::string m_out;
    std::string m_error;
};

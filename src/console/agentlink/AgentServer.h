#pragma once

#include "AgentConnection.h"
#include "UniqueFd.h"

#include <QHostAddress>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The agents' TCP server (the window's `SS`). Its sockets are polled by an epoll loop on
// a thread of its own, so that its cost does not grow with the number of idle agents;
// each read is handed to the handler on that thread, which answers it.
//
// A read keeps at most kMaxRead bytes: what an agent sends beyond that in one burst is
// dropped. Replies that the socket cannot take at once wait, up to kMaxPending.
//
// Should the loop fail beyond recovery (epoll_wait with anything but EINTR), it logs the
// error, stops listening and tells the handler (serverFailed); isListening() is false from
// then on and errorString() says why.
class AgentServer
{
public:
    static constexpr qsizetype kMaxRead = 64 * 1024;
    static constexpr qsizetype kMaxPending = 64 * 1024;
    // Reads of 16 KiB beyond the kept bytes dropped at once; more waits for the next turn.
    static constexpr int kDroppedReads = 64;

    explicit AgentServer(AgentConnectionHandler &handler);
    ~AgentServer();
    AgentServer(const AgentServer &) = delete;
    AgentServer &operator=(const AgentServer &) = delete;

    // Starts listening and polling. QHostAddress::Any listens on IPv6 and IPv4.
    bool listen(const QHostAddress &address, quint16 port);
    void close();   // closes the listening socket and every connection
    bool isListening() const { return m_listening.load(); }
    quint16 serverPort() const { return m_port; }
    QString errorString() const;

    quint64 messages() const { return m_messages.load(std::memory_order_relaxed); }
    int connections() const { return m_connections.load(std::memory_order_relaxed); }

private:
    void run();
    bool waitAndDispatch();
    void acceptConnections();
    void readFrom(AgentConnection &connection);
    void sendTo(AgentConnection &connection, const QByteArray &bytes);
    void flushPending(AgentConnection &connection);
    void fail(AgentConnection &connection, int error);
    void closeConnection(AgentConnection &connection);
    bool watch(int descriptor, quint32 events, bool added);
    void setError(const QString &error);

    AgentConnectionHandler &m_handler;
    UniqueFd m_listener;
    UniqueFd m_epoll;
    UniqueFd m_wakeup;
    quint16 m_port{0};
    mutable std::mutex m_errorMutex;
    QString m_error;
    std::thread m_thread;
    std::atomic<bool> m_listening{false};
    std::atomic<bool> m_stop{false};
    std::atomic<quint64> m_messages{0};
    std::atomic<int> m_connections{0};

    // Loop-thread state.
    std::vector<std::unique_ptr<AgentConnection>> m_byDescriptor;
    std::unique_ptr<char[]> m_readBuffer;
    bool m_acceptPaused{false};
    bool m_acceptPauseLogged{false};
    std::chrono::steady_clock::time_point m_resumeAccept{};
};

#pragma once

#include "UniqueFd.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <array>
#include <memory>

// What the agent server keeps for one agent connection. An idle connection holds its
// socket, its peer's address and nothing else: no read buffer of its own.
class AgentConnection
{
public:
    // Takes ownership of the descriptor: it is closed with the connection.
    AgentConnection(int descriptor, const QHostAddress &peer);

    int descriptor() const { return m_descriptor.get(); }
    QHostAddress peerAddress() const;

    // Host of the last message on this connection that matched an entry (empty until one
    // does): the workstation a failure of this connection refers to.
    QString host;
    // The agent's last message was not UTF-8: it writes Windows-1252, and so do replies.
    bool windows1252{false};

private:
    friend class AgentServer;

    UniqueFd m_descriptor;
    // The peer's address in IPv6 form (IPv4-mapped for IPv4).
    std::array<quint8, 16> m_peer{};
    bool m_peerIsV4{false};
    // Reply bytes the socket did not take at once (rare; capped).
    std::unique_ptr<QByteArray> m_pending;
};

// Receives what the agent server's thread reads. Called on that thread.
class AgentConnectionHandler
{
public:
    virtual ~AgentConnectionHandler() = default;
    // One read's bytes; returns the reply to send (empty: none).
    virtual QByteArray dataReceived(AgentConnection &connection, QByteArrayView bytes) = 0;
    // The connection failed with the given errno; it is closed right after.
    virtual void connectionFailed(AgentConnection &connection, int error) = 0;
    // The server stopped serving on an error it cannot recover from (already logged); it
    // no longer listens. Called on the server's thread, once.
    virtual void serverFailed(const QString &error) = 0;
};

/*
 * Keeps the peer address as 16 bytes, with an IPv4 peer stored in IPv4-mapped form, and rebuilds a
 * QHostAddress from them. A peer recorded as IPv4 comes back as a plain IPv4 address.
 */
#include "AgentConnection.h"

#include <cstring>

AgentConnection::AgentConnection(int descriptor, const QHostAddress &peer)
    : m_descriptor{descriptor}
{
    bool isV4 = false;
    const quint32 v4 = peer.toIPv4Address(&isV4);
    if (isV4 && peer.protocol() == QAbstractSocket::IPv4Protocol) {
        m_peerIsV4 = true;
        m_peer[10] = m_peer[11] = 0xff;
        m_peer[12] = quint8(v4 >> 24);
        m_peer[13] = quint8(v4 >> 16);
        m_peer[14] = quint8(v4 >> 8);
        m_peer[15] = quint8(v4);
    } else {
        const Q_IPV6ADDR v6 = peer.toIPv6Address();
        std::memcpy(m_peer.data(), v6.c, 16);
        m_peerIsV4 = isV4;   // IPv4-mapped peer of a dual-stack socket
    }
}

QHostAddress AgentConnection::peerAddress() const
{
    if (m_peerIsV4)
        return QHostAddress{quint32(m_peer[12]) << 24 | quint32(m_peer[13]) << 16
                            | quint32(m_peer[14]) << 8 | quint32(m_peer[15])};
    return QHostAddress{m_peer.data()};
}

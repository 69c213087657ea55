#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Learning a workstation's MAC address on Linux. First a NetBIOS node-status query to UDP
// 137 of the host (Windows and Samba machines answer); when it gets no usable answer, a TCP
// connect probe of the host and then the kernel's neighbour table, which knows any machine
// on the same link. Every step has a bounded timeout.
struct MacLookupOptions
{
    quint16 netbiosPort{137};
    int netbiosTimeoutMs{700};
    int netbiosTries{2};
    quint16 probePort{445};
    int probeTimeoutMs{500};
    int resolveTimeoutMs{3000};
    QString neighbourTable{QStringLiteral("/proc/net/arp")};
};

namespace MacLookup {

// The 50-byte node-status request for the wildcard name, with transaction id.
QByteArray nodeStatusRequest(quint16 transactionId);
// The unit id (adapter address) of a node-status answer to transactionId; nothing for a
// datagram that is short, truncated, of another transaction or not a node-status answer.
std::optional<QByteArray> parseNodeStatus(const QByteArray &reply, quint16 transactionId);
// "00-1A-2B-3C-4D-5E" from six bytes.
QString formatMac(const QByteArray &six);
// The hardware address of ipv4 in a /proc/net/arp style table (complete entries only).
QString neighbourMac(const QString &tablePath, const QString &ipv4);
// The host's first IPv4 address through the system resolver, or empty.
QString resolveIpv4(const QString &host, int timeoutMs);

} // namespace MacLookup

// The MAC text of host ("00-1A-2B-3C-4D-5E"), or empty when nothing answered.
QString ObtenerMAC(const QString &host, const MacLookupOptions &options = {});

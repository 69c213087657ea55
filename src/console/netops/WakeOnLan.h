#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The wake-on-LAN packet and its sending.
namespace WakeOnLan {

inline constexpr quint16 kPort = 9;
inline constexpr int kPacketSize = 102;
// config.ini: [WOL] Broadcast=<IPv4 address> names the broadcast address for sites whose
// workstations sit on another subnet; empty or missing means 255.255.255.255.
inline constexpr char kConfigSection[] = "WOL";
inline constexpr char kConfigKey[] = "Broadcast";
inline constexpr char kDefaultAddress[] = "255.255.255.255";

// The six bytes of a MAC text: "-" and ":" removed, the first 12 characters read as six
// hexadecimal pairs (a pair that is no number gives 0). Fewer than 12 characters: nothing.
std::optional<QByteArray> macBytes(const QString &macText);
// Six 0xFF bytes and the six address bytes sixteen times; empty for an unusable MAC text.
QByteArray magicPacket(const QString &macText);
// The address of config.ini's [WOL] Broadcast key, or the default when it is empty.
QString configuredAddress(const QString &configPath);

} // namespace WakeOnLan

// Sends the packet for macText in one UDP datagram, broadcasting allowed, to address (empty:
// 255.255.255.255) at port. An unusable MAC text or address sends nothing. Returns whether a
// datagram went out; failures are logged, never shown.
bool EnviarWOL(const QString &macText, const QString &address = {}, quint16 port = WakeOnLan::kPort);

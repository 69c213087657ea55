/*
 * Builds and sends wake-on-LAN magic packets. macBytes reduces a MAC text to six bytes,
 * magicPacket wraps them into the 102-byte frame, and EnviarWOL sends that frame as one UDP
 * datagram over a POSIX socket with broadcasting enabled. configuredAddress takes the destination
 * from the settings file and falls back to the all-ones broadcast address. Failures go to the
 * netops log category and are seen by callers only as a false return.
 */
#include "WakeOnLan.h"

#include "NetOpsLog.h"
#include "UniqueFd.h"
#include "config/IniFile.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// Gives the value of one hexadecimal digit, or -1 for any other character, including signs, spaces
// and non-ASCII characters.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

namespace WakeOnLan {

std::optional<QByteArray> macBytes(const QString &macText)
{
    QString digits = macText;
    digits.remove(u'-');
    digits.remove(u':');
    // Characters past the twelfth are ignored: "00-1A-2B-3C-4D-5E-FF" becomes 14 digits, and only
    // the first six pairs are read.
    if (digits.size() < 12)
        return std::nullopt;
    QByteArray bytes(6, '\0');
    for (int i = 0; i < 6; ++i) {
        // Both characters must be hexadecimal digits ("+1" or " 1" is no number here).
        const int high = hexDigit(digits[i * 2]);
        const int low = hexDigit(digits[i * 2 + 1]);
        bytes[i] = (high < 0 || low < 0) ? '\0' : char(high * 16 + low);
    }
    return bytes;
}

QByteArray magicPacket(const QString &macText)
{
    const auto bytes = macBytes(macText);
    if (!bytes)
        return {};
    // Six 0xFF bytes plus 16 copies of the six address bytes make 6 + 96 = 102 bytes, which is
    // kPacketSize.
    QByteArray packet(6, char(0xFF));
    packet.reserve(kPacketSize);
    for (int i = 0; i < 16; ++i)
        packet += *bytes;
    return packet;
}

QString configuredAddress(const QString &configPath)
{
    // The value is trimmed, so a key that holds only spaces also falls back to the default.
    const QString value = IniFile(configPath)
        .readString(QLatin1String(kConfigSection), QLatin1String(kConfigKey)).trimmed();
    return value.isEmpty() ? QLatin1String(kDefaultAddress) : value;
}

} // namespace WakeOnLan

bool EnviarWOL(const QString &macText, const QString &address, quint16 port)
{
    const QByteArray packet = WakeOnLan::magicPacket(macText);
    if (packet.isEmpty())
        return false;
    // The given address is trimmed the same way, so a blank one also means the all-ones broadcast
    // address.
    const QString destination = address.trimmed().isEmpty()
        ? QLatin1String(WakeOnLan::kDefaultAddress) : address.trimmed();

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    // inet_pton accepts only dotted IPv4 text, so a host name is rejected here rather than
    // resolved.
    if (::inet_pton(AF_INET, destination.toLatin1().constData(), &to.sin_addr) != 1) {
        qCWarning(lcNetOps) << "wake-on-LAN: not an IPv4 address:" << destination;
        return false;
    }
    // SOCK_CLOEXEC keeps the descriptor out of child processes, and UniqueFd closes it on every
    // return path below.
    UniqueFd fd{::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
    if (!fd.valid()) {
        qCWarning(lcNetOps) << "wake-on-LAN: no socket:" << std::strerror(errno);
        return false;
    }
    const int on = 1;
    // Without SO_BROADCAST the kernel refuses to send to a broadcast address. A refusal is only
    // logged, because a unicast destination can still be reached.
    if (::setsockopt(fd.get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        qCWarning(lcNetOps) << "wake-on-LAN: SO_BROADCAST refused:" << std::strerror(errno);
    const ssize_t sent = ::sendto(fd.get(), packet.constData(), size_t(packet.size()), 0,
                                  reinterpret_cast<const sockaddr *>(&to), sizeof to);
    // A send of -1 and a short count both count as failure.
    if (sent != packet.size()) {
        qCWarning(lcNetOps) << "wake-on-LAN: send to" << destination << "failed:" << std::strerror(errno);
        return false;
    }
    return true;
}

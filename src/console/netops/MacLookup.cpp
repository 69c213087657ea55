/*
 * Finds a host's MAC address as uppercase hyphen-separated hex. ObtenerMAC resolves the host to an
 * IPv4 address within a time bound. It then asks the host for its NetBIOS node status over UDP and
 * takes the unit id that follows the name table in the reply. If there is no usable answer, or the
 * unit id is all zero, a TCP connect attempt makes the kernel resolve the address. The entry is
 * then read from the neighbour table file. nodeStatusRequest, parseNodeStatus, formatMac and
 * neighbourMac do no network I/O of their own.
 */
#include "MacLookup.h"

#include "NetOpsLog.h"
#include "UniqueFd.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace {

constexpr int kHeaderSize = 12;
constexpr int kEncodedNameSize = 34;     // length byte, 32 characters, terminator
constexpr quint16 kTypeNbstat = 0x21;
constexpr int kNameEntrySize = 18;
constexpr qsizetype kMaxNeighbourTable = 4 * 1024 * 1024;

quint16 read16(const QByteArray &data, qsizetype at)
{
    // Reads a big-endian 16-bit value; callers make sure at + 1 is inside data.
    return quint16((quint8(data[at]) << 8) | quint8(data[at + 1]));
}

// Milliseconds left until deadline, at least 0.
int remainingMs(std::chrono::steady_clock::time_point deadline)
{
    // For example, a deadline 250 ms away gives 250; a deadline already passed gives 0, so poll
    // returns at once.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now()).count();
    return left > 0 ? int(left) : 0;
}

std::optional<QByteArray> queryNodeStatus(const QString &ipv4, const MacLookupOptions &options)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(options.netbiosPort);
    if (::inet_pton(AF_INET, ipv4.toLatin1().constData(), &to.sin_addr) != 1)
        return std::nullopt;
    UniqueFd fd{::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
    if (!fd.valid()) {
        qCWarning(lcNetOps) << "MAC lookup: no socket:" << std::strerror(errno);
        return std::nullopt;
    }
    // Connected, so the kernel hands over only datagrams of that host and port.
    if (::connect(fd.get(), reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0)
        return std::nullopt;
    // At least one attempt is made even when netbiosTries is zero or negative, and each attempt
    // uses a fresh random nonzero transaction id.
    for (int attempt = 0; attempt < qMax(1, options.netbiosTries); ++attempt) {
        const auto id = quint16(QRandomGenerator::global()->bounded(1, 0x10000));
        const QByteArray request = MacLookup::nodeStatusRequest(id);
        if (::send(fd.get(), request.constData(), size_t(request.size()), 0) != request.size())
            return std::nullopt;   // refused (ICMP port unreachable) or no route
        const auto deadline = std::chrono::steady_clock::now()
            + std::chrono::milliseconds(options.netbiosTimeoutMs);
        for (;;) {
            pollfd pfd{fd.get(), POLLIN, 0};
            const int ready = ::poll(&pfd, 1, remainingMs(deadline));
            // A timeout or poll error ends this attempt and moves on to the next one.
            if (ready <= 0)
                break;
            QByteArray reply(1500, '\0');
            const ssize_t got = ::recv(fd.get(), reply.data(), size_t(reply.size()), 0);
            if (got < 0)
                return std::nullopt;   // port unreachable: no NetBIOS on that host
            reply.truncate(got);
            // A reply that does not parse, such as one carrying an old transaction id, is skipped,
            // and the loop waits again until the same deadline.
            if (auto mac = MacLookup::parseNodeStatus(reply, id))
                return mac;
            qCDebug(lcNetOps) << "MAC lookup: unusable node-status answer of" << ipv4;
        }
    }
    return std::nullopt;
}

// A TCP connect to the host, so the kernel resolves its link-layer address; the answer
// (accepted or refused) does not matter.
void probe(const QString &ipv4, const MacLookupOptions &options)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(options.probePort);
    if (::inet_pton(AF_INET, ipv4.toLatin1().constData(), &to.sin_addr) != 1)
        return;
    UniqueFd fd{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
    if (!fd.valid())
        return;
    // If the connect completes at once, or fails with anything other than EINPROGRESS, there is
    // nothing to wait for.
    if (::connect(fd.get(), reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0 || errno != EINPROGRESS)
        return;
    pollfd pfd{fd.get(), POLLOUT, 0};
    ::poll(&pfd, 1, options.probeTimeoutMs);
}

bool isZero(const QByteArray &mac)
{
    // An empty array also counts as zero.
    return mac.count('\0') == mac.size();
}

} // namespace

namespace MacLookup {

QByteArray nodeStatusRequest(quint16 transactionId)
{
    QByteArray request;
    // Room for the header, the encoded name and the four bytes of type and class.
    request.reserve(kHeaderSize + kEncodedNameSize + 4);
    request += char(transactionId >> 8);
    request += char(transactionId & 0xFF);
    request += QByteArray("\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10);  // flags, 1 question
    // The length byte of the 32 encoded characters: 16 name bytes, each giving two.
    request += char(0x20);
    // The wildcard name "*" padded with zero bytes, in the first-level encoding.
    QByteArray name(16, '\0');
    name[0] = '*';
    for (const char c : std::as_const(name)) {
        // Each byte becomes two letters, 'A' plus its high nibble and then 'A' plus its low
        // nibble, so a zero byte becomes "AA".
        request += char('A' + ((quint8(c) >> 4) & 0x0F));
        request += char('A' + (quint8(c) & 0x0F));
    }
    request += '\0';
    request += QByteArray("\x00\x21\x00\x01", 4);   // NBSTAT, IN
    return request;
}

std::optional<QByteArray> parseNodeStatus(const QByteArray &reply, quint16 transactionId)
{
    const qsizetype size = reply.size();
    // The reply must hold a full header, must carry the request's transaction id, and must be an
    // answer with no error code.
    if (size < kHeaderSize)
        return std::nullopt;
    if (read16(reply, 0) != transactionId)
        return std::nullopt;
    const quint16 flags = read16(reply, 2);
    if (!(flags & 0x8000) || (flags & 0x000F) != 0)   // not an answer, or an error code
        return std::nullopt;
    if (read16(reply, 6) < 1)                         // no answer record
        return std::nullopt;
    // Questions echoed by some stacks are skipped first.
    qsizetype at = kHeaderSize;
    const auto skipName = [&]() -> bool {
        // A name: labels up to a zero byte, or a compression pointer.
        for (int labels = 0; labels < 64; ++labels) {
            if (at >= size)
                return false;
            const quint8 length = quint8(reply[at]);
            // A compression pointer takes two bytes and ends the name.
            if ((length & 0xC0) == 0xC0) {
                at += 2;
                return at <= size;
            }
            // Either of the two remaining top-bit patterns is rejected.
            if (length & 0xC0)
                return false;
            at += 1 + length;
            if (length == 0)
                return at <= size;
        }
        return false;
    };
    const quint16 questions = read16(reply, 4);
    // More than one echoed question is refused; zero or one is skipped, each with its four bytes
    // of type and class.
    if (questions > 1)
        return std::nullopt;
    for (quint16 q = 0; q < questions; ++q) {
        if (!skipName() || at + 4 > size)
            return std::nullopt;
        at += 4;
    }
    // The answer's name is followed by 10 bytes: type at offset 0 and data length at offset 8.
    if (!skipName() || at + 10 > size)
        return std::nullopt;
    if (read16(reply, at) != kTypeNbstat)
        return std::nullopt;
    const quint16 rdLength = read16(reply, at + 8);
    at += 10;
    // The record data must fit in the reply and hold at least the name count.
    if (at + rdLength > size || rdLength < 1)
        return std::nullopt;
    const int names = quint8(reply[at]);
    // For example, with 3 names the unit id starts at at + 1 + 54 = at + 55, so rdLength must be
    // at least 61 to hold its six bytes.
    const qsizetype unitId = at + 1 + qsizetype(names) * kNameEntrySize;
    if (unitId + 6 > at + rdLength)
        return std::nullopt;
    return reply.mid(unitId, 6);
}

QString formatMac(const QByteArray &six)
{
    QStringList parts;
    // Each byte becomes two uppercase hex digits, so six bytes become a string such as
    // "00-1A-2B-3C-4D-5E".
    for (const char byte : six)
        parts << QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(u'-');
}

QString neighbourMac(const QString &tablePath, const QString &ipv4)
{
    QFile file(tablePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(lcNetOps) << "MAC lookup: cannot read" << tablePath;
        return {};
    }
    // At most kMaxNeighbourTable bytes are read.
    const QByteArray text = file.read(kMaxNeighbourTable);
    const QByteArray wanted = ipv4.toLatin1();
    // "IP address  HW type  Flags  HW address  Mask  Device", after one heading line.
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 4 || fields[0] != wanted)
            continue;
        bool ok = false;
        const uint entryFlags = fields[2].toUInt(&ok, 16);
        // Flags are parsed as hex, and entries without the complete bit are ignored.
        if (!ok || !(entryFlags & 0x2))          // ATF_COM: the address is complete
            continue;
        const QByteArray hw = QByteArray::fromHex(QByteArray(fields[3]).replace(':', ""));
        // The address must be six bytes written with five colons, and must not be all zero.
        if (hw.size() != 6 || fields[3].count(':') != 5 || isZero(hw))
            continue;
        return formatMac(hw);
    }
    return {};
}

QString resolveIpv4(const QString &host, int timeoutMs)
{
    const QString name = host.trimmed();
    if (name.isEmpty())
        return {};
    in_addr literal{};
    // An IPv4 literal is returned as given, without any lookup.
    if (::inet_pton(AF_INET, name.toLatin1().constData(), &literal) == 1)
        return name;
    // getaddrinfo has no timeout of its own: it runs aside, and a resolver that hangs past
    // the bound is abandoned (its thread ends when the resolver gives up).
    auto task = std::make_shared<std::packaged_task<QString()>>([encoded = name.toUtf8()]() -> QString {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo *found = nullptr;
        // Only the first IPv4 result is used; a failed lookup yields an empty string.
        if (::getaddrinfo(encoded.constData(), nullptr, &hints, &found) != 0 || !found)
            return {};
        char text[INET_ADDRSTRLEN] = {};
        const auto *address = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
        ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
        ::freeaddrinfo(found);
        return QString::fromLatin1(text);
    });
    std::future<QString> result = task->get_future();
    // The shared task keeps its state alive for the detached thread even after this function
    // returns on timeout.
    std::thread([task] { (*task)(); }).detach();
    // On timeout the caller gets an empty string, the same as an unresolvable name.
    if (result.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready) {
        qCWarning(lcNetOps) << "MAC lookup: name resolution of" << name << "timed out";
        return {};
    }
    return result.get();
}

} // namespace MacLookup

QString ObtenerMAC(const QString &host, const MacLookupOptions &options)
{
    const QString ipv4 = MacLookup::resolveIpv4(host, options.resolveTimeoutMs);
    if (ipv4.isEmpty()) {
        qCInfo(lcNetOps) << "MAC lookup: cannot resolve" << host;
        return {};
    }
    // An all-zero unit id is not accepted as an address and falls through to the kernel lookup.
    if (const auto mac = queryNodeStatus(ipv4, options); mac && !isZero(*mac))
        return MacLookup::formatMac(*mac);
    // Samba answers with a zero unit id; other machines not at all: ask the kernel.
    probe(ipv4, options);
    const QString mac = MacLookup::neighbourMac(options.neighbourTable, ipv4);
    if (mac.isEmpty())
        qCInfo(lcNetOps) << "MAC lookup: no address for" << host << ipv4;
    return mac;
}

// The network operations of the workstation actions, against listeners of the test's own on
// 127.0.0.1: nothing here is sent anywhere else.
#include "MacLookup.h"
#include "SegundosATexto.h"
#include "WakeOnLan.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using ReplyBuilder = std::function<QByteArray(const QByteArray &request)>;

// A NetBIOS node-status responder on 127.0.0.1: answers each datagram with builder's reply
// (nothing when it returns an empty array), until destroyed.
class FakeNodeStatus
{
public:
    explicit FakeNodeStatus(ReplyBuilder builder) : m_builder{std::move(builder)}
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length);
        // Binding to port 0 lets the system choose a free port; getsockname reports the chosen one
        // in network order.
        m_port = ntohs(address.sin_port);
        // The thread starts last in the body, after m_fd and m_port are set, so serve() never sees
        // them unset.
        m_thread = std::thread([this] { serve(); });
    }
    ~FakeNodeStatus()
    {
        // serve() polls with a 20 ms timeout, so it notices m_stop within about that time; the
        // join comes before close so the thread never polls or reads a closed descriptor.
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    quint16 port() const { return m_port; }
    int requests() const { return m_requests; }
    QByteArray lastRequest() const
    {
        // m_lastRequest is written by the serving thread, so reads from the test thread take the
        // same mutex.
        QMutexLocker lock(&m_mutex);
        return m_lastRequest;
    }

private:
    void serve()
    {
        while (!m_stop) {
            pollfd pfd{m_fd, POLLIN, 0};
            // A timeout or poll error just loops back to test m_stop, which is what bounds how
            // long the destructor waits.
            if (::poll(&pfd, 1, 20) <= 0)
                continue;
            // Datagrams longer than 2048 bytes are cut to the buffer; truncate then trims it to
            // what recvfrom returned, e.g. 50 bytes for a node-status request.
            QByteArray request(2048, '\0');
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t got = ::recvfrom(m_fd, request.data(), size_t(request.size()), 0,
                                           reinterpret_cast<sockaddr *>(&from), &length);
            if (got <= 0)
                continue;
            request.truncate(got);
            {
                QMutexLocker lock(&m_mutex);
                m_lastRequest = request;
            }
            ++m_requests;
            // The builder runs on this serving thread, and its reply goes back to the sender
            // address and port that recvfrom filled in.
            const QByteArray reply = m_builder(request);
            if (!reply.isEmpty())
                ::sendto(m_fd, reply.constData(), size_t(reply.size()), 0,
                         reinterpret_cast<sockaddr *>(&from), length);
        }
    }

    ReplyBuilder m_builder;
    int m_fd{-1};
    quint16 m_port{0};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    mutable QMutex m_mutex;
    QByteArray m_lastRequest;
    // Declared last, it is default-constructed last and only assigned in the constructor body.
    std::thread m_thread;
};

// Two bytes, high first; bits above the low 16 are dropped, so a transaction id plus idDelta
// wraps, e.g. 0xFFFF + 1 gives two zero bytes.
QByteArray be16(int value)
{
    return QByteArray(1, char((value >> 8) & 0xFF)) + char(value & 0xFF);
}

// The unit-id bytes the default answer carries; the tests expect them back as 00-1A-2B-3C-4D-5E.
const QByteArray kMac = QByteArray::fromHex("001a2b3c4d5e");

// A node-status answer: header, owner name (full or a compression pointer), record, names,
// unit id and statistics; the knobs make it malformed.
struct Answer
{
    int names{2};
    QByteArray unitId{kMac};
    bool pointerName{false};
    // Header flags word; the error-code row passes 0x8403 instead.
    int flags{0x8400};
    // Added to the request's transaction id, so a nonzero value answers a different transaction.
    int idDelta{0};
    // Added to the declared record length without changing the data that follows.
    int rdLengthDelta{0};
    int cut{0};          // bytes removed from the end
    // -1 makes the count byte equal names; otherwise it declares this many while only names
    // entries follow.
    int declaredNames{-1};
};

QByteArray answer(const QByteArray &request, const Answer &a)
{
    // Echoes the request's transaction id read big-endian from its first two bytes; e.g. id 0xBEEF
    // with idDelta 1 starts the reply BE F0.
    QByteArray reply = be16(int(quint16((quint8(request[0]) << 8) | quint8(request[1])) + a.idDelta));
    // Flags, then four 16-bit counts with only the second set: no questions and one answer record.
    reply += be16(a.flags) + be16(0) + be16(1) + be16(0) + be16(0);
    // Either a two-byte pointer to offset 12, where the request's name starts, or the request's 34
    // name bytes copied: length byte 0x20, 32 encoded bytes and the closing zero.
    reply += a.pointerName ? QByteArray("\xC0\x0C", 2) : request.mid(12, 34);
    QByteArray rdata(1, char(a.declaredNames >= 0 ? a.declaredNames : a.names));
    for (int i = 0; i < a.names; ++i)
        rdata += QByteArray("WORKSTATION01  ").append('\0').append("\x04\x00", 2);
    rdata += a.unitId + QByteArray(40, '\0');
    // Type 0x21 and class 1 as in the request's last four bytes, a zero TTL, then the length; by
    // default rdata is 1 + 2*18 + 6 + 40 = 83 bytes and the reply 12 + 34 + 10 + 83 = 139.
    reply += be16(0x21) + be16(1) + QByteArray(4, '\0') + be16(int(rdata.size()) + a.rdLengthDelta) + rdata;
    // The truncated-names row's cut of 60 removes the 46 unit-id and statistics bytes and the last
    // 14 bytes of the second name entry.
    reply.chop(a.cut);
    return reply;
}

} // namespace

class tst_NetOps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void segundosATexto_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0:00:00");
        QTest::newRow("minute") << qint64(60) << QStringLiteral("0:01:00");
        QTest::newRow("hour, minutes, seconds") << qint64(3725) << QStringLiteral("1:02:05");
        // Hours are not folded into days: 100*3600 + 59*60 + 59 = 362399 seconds gives 100:59:59.
        QTest::newRow("a day and more") << qint64(100 * 3600 + 59 * 60 + 59) << QStringLiteral("100:59:59");
        QTest::newRow("negative") << qint64(-61) << QStringLiteral("-0:01:01");
        // The lowest qint64 has no positive counterpart; its magnitude 9223372036854775808 is
        // 2562047788015215 hours, 30 minutes and 8 seconds.
        QTest::newRow("lowest") << std::numeric_limits<qint64>::min()
                                << QStringLiteral("-2562047788015215:30:08");
    }
    void segundosATexto()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(SegundosATexto(seconds), text);
    }

    void wakeOnLanPacket_data()
    {
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QByteArray>("address");   // the six bytes; empty: nothing is sent
        QTest::newRow("mixed separators and case") << QStringLiteral("00:1A:2b-3C-4d-5E") << kMac;
        QTest::newRow("stored form") << QStringLiteral("00-1A-2B-3C-4D-5E") << kMac;
        // Only the first twelve hex digits count; FF77 after them is ignored.
        QTest::newRow("bare digits, extra ignored") << QStringLiteral("001A2B3C4D5EFF77") << kMac;
        // Each pair is read on its own: 0G yields 00 and the remaining pairs still parse.
        QTest::newRow("pair that is no number gives 0") << QStringLiteral("0G-1A-2B-3C-4D-5E")
                                                         << QByteArray::fromHex("001a2b3c4d5e");
        // The pair +1 is not taken as a signed number, so it also yields 00.
        QTest::newRow("signs are no digits") << QStringLiteral("+1-1A-2B-3C-4D-5E")
                                             << QByteArray::fromHex("001a2b3c4d5e");
        // Fewer than six pairs, no digits, or only separators make EnviarWOL send nothing and
        // return false.
        QTest::newRow("too short") << QStringLiteral("00-1A-2B") << QByteArray();
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("only separators") << QStringLiteral("--::--::--::--::") << QByteArray();
    }
    void wakeOnLanPacket()
    {
        QFETCH(QString, mac);
        QFETCH(QByteArray, address);
        // Port 0 gives a free loopback port, and EnviarWOL is pointed at it through its port
        // argument.
        QUdpSocket listener;
        QVERIFY(listener.bind(QHostAddress::LocalHost, 0));
        const bool sent = EnviarWOL(mac, QStringLiteral("127.0.0.1"), listener.localPort());
        QCOMPARE(sent, !address.isEmpty());
        // A marker datagram after it: whatever arrives first was sent by EnviarWOL or not at all.
        QVERIFY(EnviarWOL(QStringLiteral("FE-FE-FE-FE-FE-FE"), QStringLiteral("127.0.0.1"), listener.localPort()));
        QTRY_VERIFY(listener.hasPendingDatagrams());
        QByteArray first(listener.pendingDatagramSize(), '\0');
        listener.readDatagram(first.data(), first.size());
        if (address.isEmpty()) {
            QCOMPARE(first, WakeOnLan::magicPacket(QStringLiteral("FE-FE-FE-FE-FE-FE")));
            return;
        }
        // A magic packet is six 0xFF bytes then the address 16 times: 6 + 16*6 = 102.
        QCOMPARE(first.size(), 102);
        QCOMPARE(first.left(6), QByteArray(6, char(0xFF)));
        for (int i = 0; i < 16; ++i)
            QCOMPARE(first.mid(6 + i * 6, 6), address);
    }

    void wakeOnLanUnusableAddress()
    {
        // Neither a string that is no IPv4 address nor the IPv6 loopback is usable, so both calls
        // return false.
        QVERIFY(!EnviarWOL(QStringLiteral("00-1A-2B-3C-4D-5E"), QStringLiteral("not-an-address"), 9));
        QVERIFY(!EnviarWOL(QStringLiteral("00-1A-2B-3C-4D-5E"), QStringLiteral("::1"), 9));
    }

    void wakeOnLanConfiguredAddress()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        // The file does not exist yet, so the limited broadcast address is the default.
        QCOMPARE(WakeOnLan::configuredAddress(path), QStringLiteral("255.255.255.255"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // CRLF line ends and spaces around the value are written on purpose; the value must come
        // back trimmed.
        file.write("[WOL]\r\nBroadcast= 127.1.2.255 \r\n");
        file.close();
        QCOMPARE(WakeOnLan::configuredAddress(path), QStringLiteral("127.1.2.255"));
    }

    void nodeStatusRequestShape()
    {
        const QByteArray request = MacLookup::nodeStatusRequest(0xBEEF);
        // 50 = 12 header bytes, 34 name bytes and 4 bytes of type and class.
        QCOMPARE(request.size(), 50);
        QCOMPARE(request.left(2), QByteArray("\xBE\xEF"));
        // The length byte 0x20 covers the 32 encoded bytes: CK plus the 30 A's checked next.
        QCOMPARE(request.mid(12, 3), QByteArray("\x20" "CK"));     // "*" = 0x2A
        QCOMPARE(request.mid(15, 30), QByteArray(30, 'A'));
        QCOMPARE(request.right(4), QByteArray("\x00\x21\x00\x01", 4));
    }

    void macLookup_data()
    {
        // kind picks the reply built in the switch of macLookup; neighbours goes below a heading
        // line in the table file.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("neighbours");   // the neighbour table's body
        QTest::addColumn<QString>("mac");
        const QByteArray none;
        // A complete entry with flags 0x2; incomplete has flags 0x0 and a zeroed MAC, and its row
        // expects no result.
        const QByteArray lo = "127.0.0.1        0x1         0x2         aa:bb:cc:dd:ee:0f     *        lo\n";
        const QByteArray incomplete = "127.0.0.1        0x1         0x0         00:00:00:00:00:00     *        lo\n";
        const QString found = QStringLiteral("00-1A-2B-3C-4D-5E");
        QTest::newRow("answer") << 0 << none << found;
        QTest::newRow("answer with a compressed name") << 1 << none << found;
        QTest::newRow("answer without names") << 2 << none << found;
        // Rows 3 and 12 show the table is consulted when NetBIOS gives a zero unit id or no answer
        // at all.
        QTest::newRow("zero unit id, neighbour table knows it") << 3 << lo << QStringLiteral("AA-BB-CC-DD-EE-0F");
        QTest::newRow("zero unit id, nothing known") << 3 << incomplete << QString();
        QTest::newRow("short datagram") << 4 << none << QString();
        QTest::newRow("truncated names") << 5 << none << QString();
        QTest::newRow("record longer than datagram") << 6 << none << QString();
        QTest::newRow("255 names declared") << 7 << none << QString();
        QTest::newRow("other transaction") << 8 << none << QString();
        QTest::newRow("request echoed back") << 9 << none << QString();
        QTest::newRow("error code") << 10 << none << QString();
        QTest::newRow("hostile labels") << 11 << none << QString();
        QTest::newRow("silence, neighbour table knows it") << 12 << lo << QStringLiteral("AA-BB-CC-DD-EE-0F");
        QTest::newRow("silence") << 12 << none << QString();
    }
    void macLookup()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, neighbours);
        QFETCH(QString, mac);
        // Runs on the responder's thread for each datagram it receives.
        const ReplyBuilder builder = [kind](const QByteArray &request) -> QByteArray {
            switch (kind) {
            case 0: return answer(request, {});
            case 1: return answer(request, {.pointerName = true});
            case 2: return answer(request, {.names = 0});
            case 3: return answer(request, {.unitId = QByteArray(6, '\0')});
            // Five bytes, too short for the 12-byte header.
            case 4: return request.left(5);
            case 5: return answer(request, {.cut = 60});
            case 6: return answer(request, {.rdLengthDelta = 500});
            case 7: return answer(request, {.declaredNames = 255});
            case 8: return answer(request, {.idDelta = 1});
            case 9: return request;
            case 10: return answer(request, {.flags = 0x8403});
            // A header with the request's id and one answer, then 300 bytes of 0x3F with no zero
            // byte, so a name read from them never reaches its end.
            case 11: return request.left(2) + QByteArray("\x84\x00\x00\x00\x00\x01\x00\x00\x00\x00", 10)
                        + QByteArray(300, '\x3F');
            default: return {};
            }
        };
        FakeNodeStatus responder(builder);
        QTemporaryDir dir;
        const QString table = dir.filePath(QStringLiteral("arp"));
        QFile file(table);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A heading line first, as in /proc/net/arp.
        file.write("IP address       HW type     Flags       HW address            Mask     Device\n" + neighbours);
        file.close();

        MacLookupOptions options;
        options.netbiosPort = responder.port();
        // Two tries of 150 ms and a 100 ms probe leave ample margin under the 2000 ms check below.
        options.netbiosTimeoutMs = 150;
        options.netbiosTries = 2;
        options.probePort = 1;           // closed on loopback: refused at once
        options.probeTimeoutMs = 100;
        options.neighbourTable = table;
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(ObtenerMAC(QStringLiteral("127.0.0.1"), options), mac);
        QVERIFY2(timer.elapsed() < 2000, "the lookup is bounded by its timeouts");
        QVERIFY(responder.requests() >= 1);
        // The last datagram seen must be a full 50-byte node-status request.
        QCOMPARE(responder.lastRequest().size(), 50);
    }

    void macLookupByName()
    {
        // "localhost" goes through the system resolver; nothing answers on the closed port.
        FakeNodeStatus responder([](const QByteArray &request) { return answer(request, {}); });
        MacLookupOptions options;
        options.netbiosPort = responder.port();
        QCOMPARE(ObtenerMAC(QStringLiteral("localhost"), options), QStringLiteral("00-1A-2B-3C-4D-5E"));
        // The .invalid top-level domain never resolves, so the lookup returns an empty string.
        QCOMPARE(ObtenerMAC(QStringLiteral("no-such-host.invalid"), options), QString());
    }

    void macLookupPortUnreachable()
    {
        // No NetBIOS on the host: the port answers "unreachable" and the lookup moves on at once.
        QUdpSocket closed;
        // Binding then closing yields a loopback port that nothing listens on.
        QVERIFY(closed.bind(QHostAddress::LocalHost, 0));
        const quint16 port = closed.localPort();
        closed.close();
        MacLookupOptions options;
        options.netbiosPort = port;
        // With a 3000 ms timeout and a 2500 ms bound, passing needs the lookup to stop on the
        // unreachable answer instead of waiting it out.
        options.netbiosTimeoutMs = 3000;
        options.probePort = 1;
        // The table path does not exist, so no fallback can supply a MAC.
        options.neighbourTable = QStringLiteral("/nonexistent/arp");
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(ObtenerMAC(QStringLiteral("127.0.0.1"), options), QString());
        QVERIFY(timer.elapsed() < 2500);
    }

    void neighbourTableHostile()
    {
        QTemporaryDir dir;
        const QString table = dir.filePath(QStringLiteral("arp"));
        QFile file(table);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("heading\n127.0.0.1 0x1 0x2 aa:bb\n127.0.0.1 0x1 zz aa:bb:cc:dd:ee:ff\n"
                   "127.0.0.1 0x1 0x2 aa:bb:cc:dd:ee:ff:00\n127.0.0.10 0x1 0x2 01:02:03:04:05:06\n"
                   "127.0.0.1 0x1 0x6 0a:0b:0c:0d:0e:0f * lo\n");
        file.close();
        // Only the last row qualifies, and its lowercase colon form comes back uppercase with
        // dashes.
        QCOMPARE(MacLookup::neighbourMac(table, QStringLiteral("127.0.0.1")), QStringLiteral("0A-0B-0C-0D-0E-0F"));
    }
};

QTEST_GUILESS_MAIN(tst_NetOps)
#include "tst_NetOps.moc"

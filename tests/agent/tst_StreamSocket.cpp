// The service's own sockets: the console connection (by address and by name, more than the
// socket buffer holds in one write, refusal, the peer closing, a socket dropped by its own
// receiver) and the helpers' listener. The other ends are plain sockets on the same loop.
#include "EventLoop.h"
#include "IoWatch.h"
#include "StreamSocket.h"
#include "UnixListener.h"

#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 10000;

// The other end of a connection, on the service's loop: keeps what comes, sends what it is
// given as the socket takes it.
class Peer
{
public:
    explicit Peer(int fd) : m_fd{fd}
    {
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
        m_watch = std::make_unique<IoWatch>(m_fd, EPOLLIN, [this](std::uint32_t events) { ready(events); });
    }
    ~Peer() { closeNow(false); }
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    int descriptor() const { return m_fd; }
    void send(const std::string &data)
    {
        m_out += data;
        ready(EPOLLOUT);
    }
    // Closes; with reset, the other end gets a reset instead of an orderly end.
    void closeNow(bool reset)
    {
        m_watch.reset();
        if (m_fd < 0)
            return;
        if (reset) {
            const linger abortive{1, 0};
            ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        }
        ::close(m_fd);
        m_fd = -1;
    }

    std::string received;
    bool ended{false};   // the socket closed its end

private:
    void ready(std::uint32_t events)
    {
        if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
            char buffer[65536];
            ssize_t n = 0;
            while ((n = ::recv(m_fd, buffer, sizeof buffer, 0)) > 0)
                received.append(buffer, std::size_t(n));
            if (n == 0 || (n < 0 && errno != EAGAIN))
                ended = true;
        }
        while (!m_out.empty()) {
            const ssize_t n = ::send(m_fd, m_out.data(), m_out.size(), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            m_out.erase(0, std::size_t(n));
        }
        if (m_watch && !ended)
            m_watch->setEvents(m_out.empty() ? EPOLLIN : EPOLLIN | EPOLLOUT);
        else if (m_watch)
            m_watch->setEvents(0);
    }

    int m_fd;
    std::unique_ptr<IoWatch> m_watch;
    std::string m_out;
};

// A TCP server on a loopback address, on the service's loop.
class Server
{
public:
    explicit Server(int family)
    {
        m_fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_storage address{};
        socklen_t length = 0;
        if (family == AF_INET6) {
            auto *a = reinterpret_cast<sockaddr_in6 *>(&address);
            a->sin6_family = AF_INET6;
            a->sin6_addr = in6addr_loopback;
            length = sizeof *a;
        } else {
            auto *a = reinterpret_cast<sockaddr_in *>(&address);
            a->sin_family = AF_INET;
            a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof *a;
        }
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(m_fd, 8) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            return;
        }
        m_port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6 *>(&address)->sin6_port
                                          : reinterpret_cast<sockaddr_in *>(&address)->sin_port);
        m_watch = std::make_unique<IoWatch>(m_fd, EPOLLIN, [this](std::uint32_t) {
            int fd = -1;
            while ((fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0)
                peers.push_back(std::make_unique<Peer>(fd));
        });
    }
    ~Server() { close(); }
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    bool isListening() const { return m_port != 0; }
    std::uint16_t port() const { return m_port; }
    void close()
    {
        m_watch.reset();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    std::vector<std::unique_ptr<Peer>> peers;

private:
    int m_fd{-1};
    std::uint16_t m_port{0};
    std::unique_ptr<IoWatch> m_watch;
};

struct Counts
{
    int connected{0};
    int readyRead{0};
    int disconnected{0};
    int errors{0};
};

void count(StreamSocket &socket, Counts &counts)
{
    socket.connected.connect([&counts] { ++counts.connected; });
    socket.readyRead.connect([&counts] { ++counts.readyRead; });
    socket.disconnected.connect([&counts] { ++counts.disconnected; });
    socket.errorOccurred.connect([&counts] { ++counts.errors; });
}

bool waitFor(const std::function<bool()> &done)
{
    return EventLoop::runUntil(done, kWaitMs);
}

// A socket of the service and a server of the test's on a loopback address.
struct Link
{
    explicit Link(int family = AF_INET) : server{family} { count(socket, counts); }

    // Connects (again); true once both ends have the connection.
    bool connect(const std::string &host = "127.0.0.1")
    {
        const int connections = counts.connected + 1;
        const std::size_t peers = server.peers.size() + 1;
        socket.connectToHost(host, server.port());
        return waitFor([&] { return counts.connected == connections && server.peers.size() == peers; });
    }
    Peer &peer() { return *server.peers.back(); }

    Server server;
    StreamSocket socket;
    Counts counts;
};

// One more turn of the loop, for what is already due.
void turn()
{
    bool ran = false;
    EventLoop::post([&ran] { ran = true; });
    EventLoop::runUntil([&ran] { return ran; }, kWaitMs);
}

} // namespace

class tst_StreamSocket : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bothWays_data();
    void bothWays();
    void refused();
    void peerCloses();
    void errorsComeFromTheLoop();
    void abortWhileResolving();
    void destroyedByItsReceiver_data();
    void destroyedByItsReceiver();
    void listener();
};

void tst_StreamSocket::bothWays_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("family");
    QTest::newRow("address") << u"127.0.0.1"_s << AF_INET;
    QTest::newRow("IPv6 address") << u"::1"_s << AF_INET6;
    QTest::newRow("name") << u"localhost"_s << AF_INET;   // /etc/hosts: no name server asked
}

void tst_StreamSocket::bothWays()
{
    QFETCH(QString, host);
    QFETCH(int, family);
    Link link{family};
    if (!link.server.isListening())
        QSKIP("no loopback address of this family here");
    StreamSocket &socket = link.socket;
    link.socket.connectToHost(host.toStdString(), link.server.port());
    QCOMPARE(socket.state(), StreamSocket::State::Resolving);
    QVERIFY(waitFor([&] { return link.counts.connected == 1 && link.server.peers.size() == 1; }));
    QCOMPARE(socket.state(), StreamSocket::State::Connected);
    QVERIFY(socket.descriptor() >= 0);
    socket.setTcpOptions();
    Peer &peer = link.peer();

    // Far more than the kernel takes at once: the rest goes as the peer reads, in order.
    std::string payload;
    for (int i = 0; payload.size() < 8 * 1024 * 1024; ++i)
        payload += std::to_string(i) + '\r';
    socket.write(payload.substr(0, 100));
    socket.write(payload.substr(100));
    QVERIFY(waitFor([&] { return peer.received.size() >= payload.size(); }));
    QVERIFY(peer.received == payload);

    // And the other way: everything arrives, in order, however many reads it takes.
    std::string reply;
    for (int i = 0; reply.size() < 4 * 1024 * 1024; ++i)
        reply += "PING\t" + std::to_string(i) + '\r';
    std::string got;
    socket.readyRead.connect([&] { got += socket.readAll(); });
    peer.send(reply);
    QVERIFY(waitFor([&] { return got.size() >= reply.size(); }));
    QVERIFY(got == reply);
    QCOMPARE(link.counts.errors, 0);
    QCOMPARE(link.counts.disconnected, 0);
}

void tst_StreamSocket::refused()
{
    std::uint16_t port = 0;
    {
        Server closed{AF_INET};
        QVERIFY(closed.isListening());
        port = closed.port();
    }
    StreamSocket socket;
    Counts counts;
    count(socket, counts);
    socket.connectToHost("127.0.0.1", port);
    QVERIFY(waitFor([&] { return counts.errors == 1; }));
    QCOMPARE(counts.connected, 0);
    QCOMPARE(socket.state(), StreamSocket::State::Unconnected);
    QCOMPARE(socket.descriptor(), -1);
    QVERIFY(!socket.errorString().empty());
    turn();
    QCOMPARE(counts.errors, 1);   // once
}

void tst_StreamSocket::peerCloses()
{
    Link link;
    QVERIFY(link.connect());
    std::string received;
    link.socket.readyRead.connect([&] { received += link.socket.readAll(); });
    link.peer().send("OFF\t1\r");   // the last words before closing still arrive
    link.peer().closeNow(false);
    QVERIFY(waitFor([&] { return link.counts.disconnected == 1; }));
    QCOMPARE(received, std::string{"OFF\t1\r"});
    QCOMPARE(link.socket.state(), StreamSocket::State::Unconnected);
    QCOMPARE(link.counts.errors, 0);

    // The same socket connects again.
    QVERIFY(link.connect());
    link.socket.write("ACK\r");
    QVERIFY(waitFor([&] { return link.peer().received == "ACK\r"; }));
}

// A write to a connection the peer has reset calls nobody back from inside write(): the
// error comes from the loop, once.
void tst_StreamSocket::errorsComeFromTheLoop()
{
    Link link;
    QVERIFY(link.connect());
    StreamSocket &socket = link.socket;
    const Counts &counts = link.counts;
    link.peer().closeNow(true);
    for (int i = 0; i < 50; ++i)
        socket.write(std::string(65536, 'x'));
    QCOMPARE(counts.errors, 0);
    QVERIFY(waitFor([&] { return counts.errors == 1; }));
    QCOMPARE(socket.state(), StreamSocket::State::Unconnected);
    QVERIFY(!socket.errorString().empty());
    socket.write("ACK\r");   // unconnected: no signal either
    turn();
    QCOMPARE(counts.errors, 1);
    QCOMPARE(counts.disconnected, 0);
}

// Aborted before the name's answer came: no signal of that attempt, and the next one works.
void tst_StreamSocket::abortWhileResolving()
{
    Link link;
    link.socket.connectToHost("localhost", link.server.port());
    link.socket.abort();
    QCOMPARE(link.socket.state(), StreamSocket::State::Unconnected);
    QVERIFY(link.connect("localhost"));
    turn();
    QCOMPARE(link.counts.connected, 1);
    QCOMPARE(link.counts.errors, 0);
    QCOMPARE(link.server.peers.size(), std::size_t(1));

    // Destroyed while resolving: the lookup's thread ends on its own.
    auto resolving = std::make_unique<StreamSocket>();
    resolving->connectToHost("localhost", link.server.port());
    resolving.reset();
    turn();
}

void tst_StreamSocket::destroyedByItsReceiver_data()
{
    QTest::addColumn<QString>("signal");
    QTest::newRow("connected") << u"connected"_s;
    QTest::newRow("readyRead") << u"readyRead"_s;
    QTest::newRow("disconnected") << u"disconnected"_s;
    QTest::newRow("errorOccurred") << u"errorOccurred"_s;
}

// A server drops a helper's socket from the socket's own signal: nothing of the socket is
// touched afterwards, and its other receivers are not called.
void tst_StreamSocket::destroyedByItsReceiver()
{
    QFETCH(QString, signal);
    Server server{AF_INET};
    std::uint16_t port = server.port();
    if (signal == u"errorOccurred") {
        server.close();   // refused
    }
    auto socket = std::make_unique<StreamSocket>();
    Signal<> *chosen = signal == u"connected"      ? &socket->connected
                       : signal == u"readyRead"    ? &socket->readyRead
                       : signal == u"disconnected" ? &socket->disconnected
                                                   : &socket->errorOccurred;
    int calls = 0;
    int after = 0;
    chosen->connect([&] {
        ++calls;
        socket.reset();
    });
    chosen->connect([&] { ++after; });
    socket->connectToHost("127.0.0.1", port);
    if (signal == u"readyRead" || signal == u"disconnected") {
        QVERIFY(waitFor([&] { return server.peers.size() == 1; }));
        server.peers.front()->send("PING\t\r");
        if (signal == u"disconnected")
            server.peers.front()->closeNow(false);
    }
    QVERIFY(waitFor([&] { return !socket; }));
    turn();
    QCOMPARE(calls, 1);
    QCOMPARE(after, 0);
}

void tst_StreamSocket::listener()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(u"helpers.sock"_s).toStdString();
    const int stale = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);   // left by a run that did not stop
    QVERIFY(stale >= 0);
    ::close(stale);

    {
        UnixListener listener;
        QVERIFY2(listener.listen(path), listener.errorString().c_str());
        struct stat info{};
        QCOMPARE(::stat(path.c_str(), &info), 0);
        QVERIFY(S_ISSOCK(info.st_mode));
        QCOMPARE(info.st_mode & 0777, 0666u);   // every user's helper may connect

        int incoming = 0;
        listener.newConnection.connect([&] { ++incoming; });
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.data(), path.size());
        QCOMPARE(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        Peer helper{fd};
        QVERIFY(waitFor([&] { return incoming > 0; }));
        std::unique_ptr<StreamSocket> accepted = listener.nextPendingConnection();
        QVERIFY(accepted);
        QVERIFY(!listener.nextPendingConnection());
        QCOMPARE(accepted->state(), StreamSocket::State::Connected);

        // Who is on the other end, as the server asks the kernel.
        ucred peer{};
        socklen_t length = sizeof peer;
        QCOMPARE(::getsockopt(accepted->descriptor(), SOL_SOCKET, SO_PEERCRED, &peer, &length), 0);
        QCOMPARE(peer.pid, ::getpid());
        QCOMPARE(peer.uid, ::getuid());

        std::string received;
        accepted->readyRead.connect([&] { received += accepted->readAll(); });
        helper.send("WINDOW\tEditor\t/usr/bin/editor\tnotas.txt\n");
        QVERIFY(waitFor([&] { return received == "WINDOW\tEditor\t/usr/bin/editor\tnotas.txt\n"; }));
        accepted->write("MSG\thola\n");
        QVERIFY(waitFor([&] { return helper.received == "MSG\thola\n"; }));

        // The helper goes: its socket says so.
        int gone = 0;
        accepted->disconnected.connect([&] { ++gone; });
        helper.closeNow(false);
        QVERIFY(waitFor([&] { return gone == 1; }));
    }
    struct stat info{};
    QCOMPARE(::stat(path.c_str(), &info), -1);   // the socket file goes with the listener

    // A path no socket can have.
    UnixListener tooLong;
    QVERIFY(!tooLong.listen(std::string(200, 'x')));
    QVERIFY(!tooLong.errorString().empty());
}

QTEST_GUILESS_MAIN(tst_StreamSocket)
#include "tst_StreamSocket.moc"

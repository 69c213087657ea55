#include "StreamSocket.h"

#include "AgentLog.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr qsizetype kReadChunk = 16384;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Notifiers are let go of while one of them may be delivering its signal: disabled now,
// deleted once the event loop is back (or with the socket, their parent).
void dropNotifier(std::unique_ptr<QSocketNotifier> &notifier)
{
    if (!notifier)
        return;
    notifier->setEnabled(false);
    notifier.release()->deleteLater();
}

} // namespace

// One name lookup, shared by the socket and the thread that runs getaddrinfo: whichever
// ends last frees it (a socket may be gone, or connect elsewhere, before the answer comes).
struct StreamSocket::Lookup
{
    struct Address
    {
        sockaddr_storage address{};
        socklen_t length{0};
        int family{0};
    };

    Lookup() : event{::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)} {}
    ~Lookup()
    {
        if (event >= 0)
            ::close(event);
    }
    Lookup(const Lookup &) = delete;
    Lookup &operator=(const Lookup &) = delete;

    void run()
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;   // no AI_ADDRCONFIG: a computer with loopback alone still reaches 127.0.0.1
        addrinfo *found = nullptr;
        const int r = ::getaddrinfo(host.constData(), service.constData(), &hints, &found);
        if (r != 0) {
            error = QString::fromLocal8Bit(::gai_strerror(r));
        } else {
            for (const addrinfo *a = found; a; a = a->ai_next) {
                Address address;
                std::memcpy(&address.address, a->ai_addr, a->ai_addrlen);
                address.length = a->ai_addrlen;
                address.family = a->ai_family;
                addresses.push_back(address);
            }
            ::freeaddrinfo(found);
        }
        done.store(true, std::memory_order_release);
        const quint64 one = 1;
        if (::write(event, &one, sizeof one) < 0) {
            // the socket waits on the descriptor; it cannot be full after one write
        }
    }

    QByteArray host;
    QByteArray service;
    const int event;
    std::atomic<bool> done{false};
    std::vector<Address> addresses;
    std::size_t next{0};
    QString error;
};

StreamSocket::StreamSocket(QObject *parent)
    : QObject{parent}
{
}

StreamSocket::~StreamSocket()
{
    m_readNotifier.reset();
    m_writeNotifier.reset();
    m_lookupNotifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

void StreamSocket::adopt(int fd)
{
    abort();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_fd = fd;
    m_state = State::Connected;
    m_readNotifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read, this);
    connect(m_readNotifier.get(), &QSocketNotifier::activated, this, &StreamSocket::readable);
}

void StreamSocket::connectToHost(const QString &host, quint16 port)
{
    abort();
    auto lookup = std::make_shared<Lookup>();
    if (lookup->event < 0) {
        fail(u"name lookup: " + systemError(errno));
        return;
    }
    lookup->host = host.toUtf8();
    lookup->service = QByteArray::number(port);
    m_lookup = lookup;
    m_state = State::Resolving;
    m_lookupNotifier = std::make_unique<QSocketNotifier>(lookup->event, QSocketNotifier::Read, this);
    connect(m_lookupNotifier.get(), &QSocketNotifier::activated, this, &StreamSocket::resolved);
    try {
        std::thread{[lookup] { lookup->run(); }}.detach();
    } catch (const std::system_error &error) {
        fail(u"name lookup: " + QString::fromLocal8Bit(error.what()));
    }
}

void StreamSocket::resolved()
{
    if (!m_lookup || !m_lookup->done.load(std::memory_order_acquire))
        return;
    dropNotifier(m_lookupNotifier);
    if (m_lookup->addresses.empty()) {
        fail(QStringLiteral("%1: %2").arg(QString::fromUtf8(m_lookup->host), m_lookup->error));
        return;
    }
    connectNext();
}

void StreamSocket::connectNext()
{
    QString lastError;
    while (m_lookup->next < m_lookup->addresses.size()) {
        const Lookup::Address &address = m_lookup->addresses[m_lookup->next++];
        const int fd = ::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            lastError = systemError(errno);
            continue;
        }
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address.address), address.length) == 0) {
            m_fd = fd;
            connectFinished();
            return;
        }
        if (errno == EINPROGRESS) {
            m_fd = fd;
            m_state = State::Connecting;
            m_writeNotifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Write, this);
            connect(m_writeNotifier.get(), &QSocketNotifier::activated, this, &StreamSocket::connectFinished);
            return;
        }
        lastError = systemError(errno);
        ::close(fd);
    }
    fail(lastError.isEmpty() ? QStringLiteral("no address to connect to") : lastError);
}

void StreamSocket::connectFinished()
{
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    dropNotifier(m_writeNotifier);
    if (error != 0) {
        ::close(std::exchange(m_fd, -1));
        if (m_lookup && m_lookup->next < m_lookup->addresses.size()) {
            connectNext();   // the name has another address
            return;
        }
        fail(systemError(error));
        return;
    }
    m_lookup.reset();
    m_state = State::Connected;
    m_readNotifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read, this);
    connect(m_readNotifier.get(), &QSocketNotifier::activated, this, &StreamSocket::readable);
    Q_EMIT connected();
    flush();
}

void StreamSocket::setTcpOptions()
{
    const int on = 1;
    if (m_fd < 0 || ::setsockopt(m_fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0
        || ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0)
        qCDebug(lcAgent) << "TCP options not set:" << systemError(errno);
}

void StreamSocket::readable()
{
    bool closed = false;
    for (;;) {
        const qsizetype had = m_in.size();
        m_in.resize(had + kReadChunk);
        const ssize_t n = ::recv(m_fd, m_in.data() + had, size_t(kReadChunk), 0);
        m_in.resize(had + qMax<qsizetype>(0, n));
        if (n > 0)
            continue;
        if (n == 0) {
            closed = true;
            break;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        const QString why = systemError(errno);
        const quint64 connection = m_connection;
        if (!m_in.isEmpty())
            Q_EMIT readyRead();
        if (m_connection == connection)
            fail(why);
        return;
    }
    // The receiver of readyRead may close the socket, or even connect it again.
    const quint64 connection = m_connection;
    if (!m_in.isEmpty())
        Q_EMIT readyRead();
    if (closed && m_connection == connection && m_fd >= 0) {
        closeDescriptor();
        Q_EMIT disconnected();
    }
}

void StreamSocket::write(const QByteArray &data)
{
    m_out += data;
    if (m_state == State::Connected && !m_writeNotifier)
        flush();
}

void StreamSocket::flush()
{
    while (!m_out.isEmpty() && m_fd >= 0) {
        const ssize_t n = ::send(m_fd, m_out.constData(), size_t(m_out.size()), MSG_NOSIGNAL);
        if (n >= 0) {
            m_out.remove(0, n);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!m_writeNotifier) {
                m_writeNotifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Write, this);
                connect(m_writeNotifier.get(), &QSocketNotifier::activated, this, &StreamSocket::flush);
            }
            return;
        }
        fail(systemError(errno));
        return;
    }
    if (m_out.isEmpty() && m_state == State::Connected)
        dropNotifier(m_writeNotifier);
}

void StreamSocket::fail(const QString &why)
{
    m_error = why;
    closeDescriptor();
    Q_EMIT errorOccurred();
}

void StreamSocket::closeDescriptor()
{
    // Notifiers first: no notifier may watch a closed descriptor.
    dropNotifier(m_readNotifier);
    dropNotifier(m_writeNotifier);
    dropNotifier(m_lookupNotifier);
    m_lookup.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    ++m_connection;
    m_state = State::Unconnected;
    m_out.clear();
}

void StreamSocket::abort()
{
    closeDescriptor();
    m_in.clear();
}

/*
 * Runs the agents' TCP server on one epoll thread. listen binds a non-blocking socket, creates the
 * epoll set and an eventfd, and starts run, which loops in waitAndDispatch. Accepted sockets are
 * owned by m_byDescriptor, indexed by descriptor. Each read goes to the handler's dataReceived,
 * and its reply is sent at once or held in the connection's pending buffer until EPOLLOUT. close
 * wakes the thread through the eventfd and joins it before releasing anything, so the loop-thread
 * members are touched by one thread at a time. Other threads see only the atomics and the
 * mutex-guarded error text.
 */
#include "AgentServer.h"

#include "AgentLinkLog.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <exception>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Ready descriptors beyond this count stay ready, because watch never sets EPOLLET, and come back
// on the next wait.
constexpr int kEventsPerWait = 256;
// When the process runs out of descriptors, accepting pauses this long.
constexpr std::chrono::milliseconds kNoDescriptorsPause{100};

QHostAddress addressOf(const sockaddr_storage &address)
{
    return QHostAddress{reinterpret_cast<const sockaddr *>(&address)};
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

AgentServer::AgentServer(AgentConnectionHandler &handler)
    : m_handler{handler}
{
}

// Joining the thread here keeps the loop from running on members that are already destroyed.
AgentServer::~AgentServer()
{
    close();
}

// The mutex is needed because waitAndDispatch can set the error on the loop thread while another
// thread reads it.
QString AgentServer::errorString() const
{
    std::lock_guard lock{m_errorMutex};
    return m_error;
}

void AgentServer::setError(const QString &error)
{
    std::lock_guard lock{m_errorMutex};
    m_error = error;
}

// listen first closes any earlier server, so calling it again restarts on the new address. For Any
// it prefers one dual-stack IPv6 socket and falls back to IPv4 only if that socket cannot be
// created. With port 0 the kernel picks the port, and getsockname reads it back into m_port.
bool AgentServer::listen(const QHostAddress &address, quint16 port)
{
    close();
    setError({});
    const bool any = address == QHostAddress::Any;
    const bool v6 = any || address.protocol() == QAbstractSocket::IPv6Protocol
                    || address == QHostAddress::AnyIPv6;
    // Non-blocking, so that accept4, recv and send return EAGAIN instead of stalling the one loop
    // thread.
    UniqueFd listener{::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
    bool v4Only = false;
    if (!listener && any) {
        listener.reset(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        v4Only = true;
    }
    if (!listener) {
        setError(errnoText(errno));
        return false;
    }
    const int one = 1;
    ::setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_storage bound{};
    socklen_t length = 0;
    if (v6 && !v4Only) {
        const int zero = 0;
        // Only for Any is IPV6_V6ONLY cleared, so that IPv4 agents also reach this socket. A
        // specific IPv6 address keeps the system default.
        if (any)
            ::setsockopt(listener.get(), IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
        auto *a6 = reinterpret_cast<sockaddr_in6 *>(&bound);
        a6->sin6_family = AF_INET6;
        a6->sin6_port = htons(port);
        if (any) {
            a6->sin6_addr = in6addr_any;
        } else {
            const Q_IPV6ADDR ip = address.toIPv6Address();
            // Q_IPV6ADDR is already in network byte order, so its 16 bytes are copied as they are.
            std::memcpy(&a6->sin6_addr, ip.c, 16);
        }
        length = sizeof(sockaddr_in6);
    } else {
        auto *a4 = reinterpret_cast<sockaddr_in *>(&bound);
        a4->sin_family = AF_INET;
        a4->sin_port = htons(port);
        // The IPv4 branch sees Any only after the IPv6 socket failed, and it then binds INADDR_ANY
        // like AnyIPv4 does.
        a4->sin_addr.s_addr = any || address == QHostAddress::AnyIPv4 ? htonl(INADDR_ANY)
                                                                      : htonl(address.toIPv4Address());
        length = sizeof(sockaddr_in);
    }
    if (::bind(listener.get(), reinterpret_cast<sockaddr *>(&bound), length) != 0
        || ::listen(listener.get(), SOMAXCONN) != 0) {
        setError(errnoText(errno));
        return false;
    }
    length = sizeof bound;
    ::getsockname(listener.get(), reinterpret_cast<sockaddr *>(&bound), &length);
    // Read back after bind because with port 0 only the kernel knows the port. For example,
    // listen(Any, 0) might report 41237 here.
    m_port = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port)
                                         : ntohs(reinterpret_cast<sockaddr_in *>(&bound)->sin_port);

    m_epoll.reset(::epoll_create1(EPOLL_CLOEXEC));
    m_wakeup.reset(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    // The listener moves into its member before the watch calls, so that the close() on failure
    // also releases it.
    m_listener = std::move(listener);
    if (!m_epoll || !m_wakeup || !watch(m_listener.get(), EPOLLIN, true)
        || !watch(m_wakeup.get(), EPOLLIN, true)) {
        setError(errnoText(errno));
        close();
        return false;
    }
    // One buffer for all connections is enough, because only the loop thread reads, one recv at a
    // time.
    m_readBuffer = std::make_unique<char[]>(std::size_t(kMaxRead));
    m_stop = false;
    m_listening = true;
    // The thread starts last, after every member it uses has been set up and m_stop has been
    // cleared.
    m_thread = std::thread{[this] { run(); }};
    ::pthread_setname_np(m_thread.native_handle(), "palvorin-agents");
    return true;
}

// The eventfd write wakes an epoll_wait that may be blocked with no timeout. The loop then sees
// m_stop and returns, and only after the join are the connections and descriptors released. A
// second call finds nothing to join and resets empty handles.
void AgentServer::close()
{
    if (m_thread.joinable()) {
        m_stop = true;
        const quint64 one = 1;
        // The counter is never read back; it only has to make the eventfd readable once.
        [[maybe_unused]] const ssize_t written = ::write(m_wakeup.get(), &one, sizeof one);
        m_thread.join();
    }
    m_listening = false;
    m_byDescriptor.clear();   // closes every connection's socket
    m_connections = 0;
    m_listener.reset();
    m_wakeup.reset();
    m_epoll.reset();
    m_acceptPaused = false;
    m_acceptPauseLogged = false;
}

bool AgentServer::watch(int descriptor, quint32 events, bool added)
{
    epoll_event event{};
    event.events = events;
    event.data.fd = descriptor;
    return ::epoll_ctl(m_epoll.get(), added ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, descriptor, &event) == 0;
}

// Ends on close() or when waitAndDispatch reports that epoll itself has failed.
void AgentServer::run()
{
    while (!m_stop) {
        if (!waitAndDispatch())
            break;
    }
}

bool AgentServer::waitAndDispatch()
{
    epoll_event events[kEventsPerWait];
    // Blocks with no timeout unless accepting is paused; then it waits only until the resume time.
    // For example, 37.2 ms left rounds up to 38.
    int timeout = -1;
    if (m_acceptPaused) {
        const auto left = m_resumeAccept - std::chrono::steady_clock::now();
        if (left <= left.zero()) {
            m_acceptPaused = false;
            // The listener was removed from epoll when the pause began, so it is added again, not
            // modified.
            watch(m_listener.get(), EPOLLIN, true);
        } else {
            timeout = int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
        }
    }
    const int n = ::epoll_wait(m_epoll.get(), events, kEventsPerWait, timeout);
    if (n < 0) {
        if (errno == EINTR)
            return true;
        // EBADF, EFAULT or EINVAL: the loop's own state is broken and waiting again would
        // fail the same way. Say so rather than claim to listen while serving nobody.
        const QString error = QStringLiteral("Agent server stopped: epoll_wait: ") + errnoText(errno);
        qCCritical(lcAgentLink).noquote() << error;
        setError(error);
        m_listening = false;
        m_handler.serverFailed(error);
        return false;
    }
    // m_stop is checked for every event, so close() does not wait for the rest of a large batch.
    for (int i = 0; i < n && !m_stop; ++i) {
        const int fd = events[i].data.fd;
        const quint32 what = events[i].events;
        if (fd == m_wakeup.get())
            continue;
        if (fd == m_listener.get()) {
            acceptConnections();
            continue;
        }
        // Ignores events for descriptors that have no connection in the table.
        if (fd < 0 || std::size_t(fd) >= m_byDescriptor.size() || !m_byDescriptor[std::size_t(fd)])
            continue;
        AgentConnection &connection = *m_byDescriptor[std::size_t(fd)];
        try {
            // EPOLLIN is taken before a hangup, so data sent just before the agent closed is still
            // read. recv returns 0 on a later turn and the connection then closes.
            if (what & EPOLLIN) {
                readFrom(connection);
            } else if (what & (EPOLLERR | EPOLLHUP)) {
                int error = 0;
                socklen_t length = sizeof error;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
                // SO_ERROR tells a real socket error, which is reported to the handler, from a
                // plain hangup, which closes quietly.
                if (error != 0)
                    fail(connection, error);
                else
                    closeConnection(connection);
                continue;
            }
            // The connection is looked up again because readFrom may have closed it, and the
            // reference would then point to freed memory.
            if ((what & EPOLLOUT) && std::size_t(fd) < m_byDescriptor.size() && m_byDescriptor[std::size_t(fd)])
                flushPending(*m_byDescriptor[std::size_t(fd)]);
        } catch (const std::exception &e) {
            // One agent's message must not take the server down: drop its connection.
            qCWarning(lcAgentLink) << "Agent connection closed after an error:" << e.what();
            // Looked up again for the same reason: the throw may come after the connection was
            // already closed.
            if (std::size_t(fd) < m_byDescriptor.size() && m_byDescriptor[std::size_t(fd)])
                closeConnection(*m_byDescriptor[std::size_t(fd)]);
        }
    }
    return true;
}

// Accepts until accept4 fails, since one readiness event can stand for many queued connections.
// When descriptors or memory run out, the listener leaves epoll for kNoDescriptorsPause. Otherwise
// a level-triggered listener would wake the loop again and again with accepts that cannot succeed.
// The warning is logged once per run of such failures.
void AgentServer::acceptConnections()
{
    for (;;) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int fd = ::accept4(m_listener.get(), reinterpret_cast<sockaddr *>(&peer), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                if (!m_acceptPauseLogged)
                    qCWarning(lcAgentLink) << "Agent server: accepting paused, out of descriptors or memory:"
                                           << std::strerror(errno);
                m_acceptPauseLogged = true;
                // Leave the pending connections queued until descriptors are free again.
                ::epoll_ctl(m_epoll.get(), EPOLL_CTL_DEL, m_listener.get(), nullptr);
                m_acceptPaused = true;
                m_resumeAccept = std::chrono::steady_clock::now() + kNoDescriptorsPause;
            }
            return;   // EAGAIN, or an aborted handshake: nothing more to accept now
        }
        m_acceptPauseLogged = false;
        // The table grows to cover the new descriptor, for example to size 58 for descriptor 57,
        // and it never shrinks.
        if (std::size_t(fd) >= m_byDescriptor.size())
            m_byDescriptor.resize(std::size_t(fd) + 1);
        m_byDescriptor[std::size_t(fd)] = std::make_unique<AgentConnection>(fd, addressOf(peer));
        if (!watch(fd, EPOLLIN, true)) {
            m_byDescriptor[std::size_t(fd)].reset();   // closes it
            continue;
        }
        // Counted only once the socket is in epoll, matching the decrement in closeConnection.
        ++m_connections;
    }
}

// One recv per readiness event; unread bytes keep the socket ready, so the rest arrives on a later
// turn as a new message. The handler sees a view into the shared buffer, which holds its bytes
// only until the next read.
void AgentServer::readFrom(AgentConnection &connection)
{
    const int fd = connection.descriptor();
    const ssize_t received = ::recv(fd, m_readBuffer.get(), std::size_t(kMaxRead), 0);
    if (received == 0) {
        closeConnection(connection);   // closed by the agent: nothing changes at once
        return;
    }
    if (received < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            fail(connection, errno);
        return;
    }
    // A full buffer suggests a burst. Up to kDroppedReads reads of 16 KiB are thrown away,
    // stopping at the first short read or error. For example, with 200 KiB waiting, 64 KiB are
    // kept, eight full reads drop 128 KiB and a ninth, short read drops the last 8 KiB.
    if (received == kMaxRead) {
        // A flood: keep the first block, drop what follows it now.
        char dropped[16 * 1024];
        for (int i = 0; i < kDroppedReads; ++i) {
            if (::recv(fd, dropped, sizeof dropped, MSG_DONTWAIT) < qsizetype(sizeof dropped))
                break;
        }
    }
    // Relaxed ordering is enough, because the count is only a statistic and orders nothing else.
    m_messages.fetch_add(1, std::memory_order_relaxed);
    const QByteArray reply = m_handler.dataReceived(connection, QByteArrayView{m_readBuffer.get(), received});
    if (!reply.isEmpty())
        sendTo(connection, reply);
}

// While earlier bytes wait, a new reply goes behind them so the order is kept, or it is dropped
// whole if it would pass kMaxPending. For example, 4 KiB joins 60 KiB pending, but 8 KiB does not.
// Otherwise the bytes are sent at once. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. An
// unsent tail is kept and EPOLLOUT is added.
void AgentServer::sendTo(AgentConnection &connection, const QByteArray &bytes)
{
    if (connection.m_pending) {
        if (connection.m_pending->size() + bytes.size() <= kMaxPending)
            connection.m_pending->append(bytes);
        return;   // an agent that reads nothing loses replies, not memory
    }
    const ssize_t sent = ::send(connection.descriptor(), bytes.constData(), std::size_t(bytes.size()),
                                MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent == bytes.size())
        return;
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        fail(connection, errno);
        return;
    }
    // On EAGAIN sent is -1, so the max with 0 queues the whole reply.
    connection.m_pending = std::make_unique<QByteArray>(bytes.sliced(std::max<ssize_t>(sent, 0)));
    watch(connection.descriptor(), EPOLLIN | EPOLLOUT, false);
}

// Sends as much of the pending buffer as the socket takes and removes that prefix. EPOLLOUT is
// dropped once the buffer is empty, or a level-triggered writable socket would wake the loop on
// every turn.
void AgentServer::flushPending(AgentConnection &connection)
{
    if (!connection.m_pending)
        return;
    QByteArray &pending = *connection.m_pending;
    const ssize_t sent = ::send(connection.descriptor(), pending.constData(), std::size_t(pending.size()),
                                MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            fail(connection, errno);
        return;
    }
    pending.remove(0, sent);
    if (pending.isEmpty()) {
        connection.m_pending.reset();
        watch(connection.descriptor(), EPOLLIN, false);
    }
}

void AgentServer::fail(AgentConnection &connection, int error)
{
    // The handler is told first, while the connection still exists.
    m_handler.connectionFailed(connection, error);
    closeConnection(connection);
}

// The connection is removed from epoll before its socket closes. The reset destroys the
// connection, so the caller's reference is no longer valid after this returns.
void AgentServer::closeConnection(AgentConnection &connection)
{
    const int fd = connection.descriptor();
    ::epoll_ctl(m_epoll.get(), EPOLL_CTL_DEL, fd, nullptr);
    m_byDescriptor[std::size_t(fd)].reset();   // closes the socket
    --m_connections;
}

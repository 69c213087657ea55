#include "StreamSocket.h"

#include "AgentLog.h"
#include "EventLoop.h"
#include "IoWatch.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kReadChunk = 16384;

std::string systemError(int error)
{
    return std::strerror(error);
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
        const int r = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
        if (r != 0) {
            error = ::gai_strerror(r);
        } else {
            for (const addrinfo *a = found; a; a = a->ai_next) {
                if (a->ai_addrlen > sizeof(sockaddr_storage))
                    continue;
                Address address;
                std::memcpy(&address.address, a->ai_addr, a->ai_addrlen);
                address.length = a->ai_addrlen;
                address.family = a->ai_family;
                addresses.push_back(address);
            }
            ::freeaddrinfo(found);
        }
        done.store(true, std::memory_order_release);
        const std::uint64_t one = 1;
        if (::write(event, &one, sizeof one) < 0) {
            // the socket waits on the descriptor; it cannot be full after one write
        }
    }

    std::string host;
    std::string service;
    const int event;
    std::atomic<bool> done{false};
    // Written by the thread before done; read by the socket after it.
    std::vector<Address> addresses;
    std::string error;
    std::size_t next{0};   // the socket's: the address to try next
};

StreamSocket::StreamSocket() = default;

StreamSocket::~StreamSocket()
{
    *m_alive = false;
    // Watches first: no watch may outlive its descriptor.
    m_watch.reset();
    m_lookupWatch.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

void StreamSocket::adopt(int fd)
{
    abort();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_fd = fd;
    m_state = State::Connected;
    m_watch = std::make_unique<IoWatch>(m_fd, EPOLLIN, [this](std::uint32_t events) { ready(events); });
}

void StreamSocket::connectToHost(const std::string &host, std::uint16_t port)
{
    abort();
    m_state = State::Resolving;
    auto lookup = std::make_shared<Lookup>();
    if (lookup->event < 0) {
        failLater("name lookup: " + systemError(errno));
        return;
    }
    lookup->host = host;
    lookup->service = std::to_string(port);
    m_lookup = lookup;
    m_lookupWatch = std::make_unique<IoWatch>(lookup->event, EPOLLIN, [this](std::uint32_t) { resolved(); });
    if (!m_lookupWatch->isValid()) {
        failLater("name lookup: cannot wait for the answer");
        return;
    }
    try {
        std::thread{[lookup] { lookup->run(); }}.detach();
    } catch (const std::system_error &error) {
        failLater(std::string{"name lookup: "} + error.what());
    }
}

void StreamSocket::resolved()
{
    if (!m_lookup)
        return;
    std::uint64_t count = 0;
    if (::read(m_lookup->event, &count, sizeof count) < 0 && errno != EAGAIN)
        logDebug(lcAgent) << "name lookup: " << systemError(errno);
    if (!m_lookup->done.load(std::memory_order_acquire))
        return;
    m_lookupWatch.reset();
    if (m_lookup->addresses.empty()) {
        fail(m_lookup->host + ": " + m_lookup->error);
        return;
    }
    connectNext();
}

void StreamSocket::connectNext()
{
    std::string lastError;
    while (m_lookup->next < m_lookup->addresses.size()) {
        const Lookup::Address &address = m_lookup->addresses[m_lookup->next++];
        const int fd = ::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            lastError = systemError(errno);
            continue;
        }
        const bool now = ::connect(fd, reinterpret_cast<const sockaddr *>(&address.address), address.length) == 0;
        if (!now && errno != EINPROGRESS) {
            lastError = systemError(errno);
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_state = State::Connecting;
        m_watch = std::make_unique<IoWatch>(m_fd, EPOLLOUT, [this](std::uint32_t events) { ready(events); });
        if (!m_watch->isValid()) {
            fail("cannot watch the connection");
            return;
        }
        if (now)
            connectFinished();
        return;
    }
    fail(lastError.empty() ? std::string{"no address to connect to"} : lastError);
}

void StreamSocket::connectFinished()
{
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    if (error != 0) {
        m_watch.reset();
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
    m_watch->setEvents(EPOLLIN);
    if (!fireStill(connected))
        return;
    flush(true);
}

void StreamSocket::setTcpOptions()
{
    const int on = 1;
    if (m_fd < 0 || ::setsockopt(m_fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0
        || ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0)
        logDebug(lcAgent) << "TCP options not set: " << systemError(errno);
}

void StreamSocket::ready(std::uint32_t events)
{
    if (m_state == State::Connecting) {
        connectFinished();
        return;
    }
    if (m_state != State::Connected || m_failing)
        return;
    // What came first: the peer's last words arrive even when it has closed.
    if ((events & (EPOLLIN | EPOLLHUP | EPOLLERR)) && !readable())
        return;
    if (events & EPOLLOUT)
        flush(true);
}

bool StreamSocket::readable()
{
    bool closed = false;
    int error = 0;
    for (;;) {
        const std::size_t had = m_in.size();
        m_in.resize(had + kReadChunk);
        const ssize_t n = ::recv(m_fd, m_in.data() + had, kReadChunk, 0);
        m_in.resize(had + std::size_t(n > 0 ? n : 0));
        if (n > 0)
            continue;
        if (n == 0) {
            closed = true;
            break;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            error = errno;
        break;
    }
    // The receiver of readyRead may close the socket, connect it again or destroy it.
    if (!m_in.empty() && !fireStill(readyRead))
        return false;
    if (error != 0) {
        fail(systemError(error));
        return false;
    }
    if (closed) {
        closeDescriptor();
        disconnected.fire();
        return false;
    }
    return true;
}

void StreamSocket::write(const std::string &data)
{
    m_out += data;
    if (m_state == State::Connected && !m_failing && m_watch && !(m_watch->events() & EPOLLOUT))
        flush(false);
}

bool StreamSocket::flush(bool report)
{
    std::size_t sent = 0;
    while (sent < m_out.size()) {
        const ssize_t n = ::send(m_fd, m_out.data() + sent, m_out.size() - sent, MSG_NOSIGNAL);
        if (n >= 0) {
            sent += std::size_t(n);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        const std::string why = systemError(errno);
        if (report)
            fail(why);
        else
            failLater(why);
        return false;
    }
    m_out.erase(0, sent);
    // The rest when the peer has taken some.
    m_watch->setEvents(m_out.empty() ? EPOLLIN : EPOLLIN | EPOLLOUT);
    return true;
}

void StreamSocket::fail(const std::string &why)
{
    m_error = why;
    closeDescriptor();
    errorOccurred.fire();
}

void StreamSocket::failLater(const std::string &why)
{
    m_error = why;
    m_failing = true;
    if (m_watch)
        m_watch->setEvents(0);
    EventLoop::post([this, alive = m_alive, connection = m_connection] {
        if (*alive && m_connection == connection && m_failing)
            fail(m_error);
    });
}

void StreamSocket::closeDescriptor()
{
    // Watches first: no watch may watch a closed descriptor.
    m_watch.reset();
    m_lookupWatch.reset();
    m_lookup.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    ++m_connection;
    m_failing = false;
    m_state = State::Unconnected;
    m_out.clear();
}

void StreamSocket::abort()
{
    closeDescriptor();
    m_in.clear();
}

bool StreamSocket::fireStill(const Signal<> &signal)
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::uint64_t connection = m_connection;
    signal.fire();
    return *alive && m_connection == connection;
}

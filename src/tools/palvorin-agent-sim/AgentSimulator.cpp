/*
 * Drives every simulated agent from a single thread. A min-heap of timed events decides when each
 * agent connects or sends, and one epoll set reports finished connects, replies, signals and stop
 * requests. An agent goes Off, Connecting, Connected and back to Off through disconnect(), which
 * bumps its generation so that heap events and epoll keys issued before are ignored. Each send
 * stores its wall-clock time in the agent's ring of outstanding messages, and each reply ended by
 * '\r' takes the oldest one back out. While measuring, the arrival time minus that send time goes
 * into the latency statistics. The constructor only builds the agents and the stop eventfd; run()
 * does the address, epoll and signal setup.
 */
#include "AgentSimulator.h"

#include <QHostAddress>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// All times in this file are microseconds.
constexpr qint64 kSecond = 1000000;
// Agents start over this long at most, so that the console is not hit by all at once.
constexpr qint64 kMaxRamp = 5 * kSecond;
// One recvmsg() reads at most this much, and it is also the cap on an agent's unfinished reply.
constexpr int kReadBuffer = 64 * 1024;
constexpr qint64 kProgressEvery = 10 * kSecond;
// epoll keys for the signal fd and the stop eventfd. An agent key holds its generation in the high
// 32 bits, so these two only collide after billions of reconnects of the last-numbered agent.
constexpr quint64 kSignalsKey = ~0ULL;
constexpr quint64 kStopKey = ~0ULL - 1;

} // namespace

// Seeding the generator from the options makes the labels' users, phases and message contents
// repeat from run to run with the same seed.
AgentSimulator::AgentSimulator(const SimOptions &options)
    : m_options{options}, m_random{options.seed}
{
    m_agents.reserve(std::size_t(options.hosts.size()));
    for (int i = 0; i < options.hosts.size(); ++i) {
        // The label is what the console shows after the host: here, the agent's address.
        const QString label = QStringLiteral("10.%1.%2.%3").arg(i / 62500 % 256).arg(i / 250 % 250).arg(i % 250 + 2);
        m_agents.emplace_back(options.hosts.at(i), label, options.windows1252);
        // The session count is drawn in 0..users and raised to 1 when users > 0. With users = 3,
        // random % 4 gives 0 to 3, and a 0 becomes 1. With users = 0, no session is logged on.
        const int users = options.users > 0 ? int(m_random() % unsigned(options.users + 1)) : 0;
        for (int u = 0; u < std::max(users, options.users > 0 ? 1 : 0); ++u)
            m_agents.back().logOn(m_random);
    }
    // Turns chats per hour into a chance per message. For example, 4 per hour at 1000 ms gives 4 *
    // 1000 / 3600000, about 0.0011.
    m_chatProbability = options.chatPerHour * options.intervalMs / 3600000.0;
    // Nonblocking, so that run() can drain it through epoll. requestStop() only adds to its
    // counter.
    m_stop = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // The default writer passes MSG_NOSIGNAL, so a peer that has closed gives EPIPE instead of
    // raising SIGPIPE. setWriter() replaces it.
    m_write = [](int fd, const char *data, std::size_t size) { return ::send(fd, data, size, MSG_NOSIGNAL); };
}

void AgentSimulator::requestStop()
{
    // eventfd takes exactly an 8-byte counter. The result is ignored because one pending count is
    // enough to wake run().
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_stop, &one, sizeof one);
}

// Agent sockets are closed here as well, for the agents still connected when run() returns.
AgentSimulator::~AgentSimulator()
{
    for (SimulatedAgent &agent : m_agents) {
        if (agent.fd >= 0)
            ::close(agent.fd);
    }
    if (m_epoll >= 0)
        ::close(m_epoll);
    if (m_signals >= 0)
        ::close(m_signals);
    if (m_stop >= 0)
        ::close(m_stop);
}

// Monotonic microseconds drive the schedule, so that wall-clock jumps do not move timers.
qint64 AgentSimulator::now()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * kSecond + ts.tv_nsec / 1000;
}

// Realtime microseconds, the same base as SCM_TIMESTAMPNS, so that send and arrival times can be
// subtracted.
qint64 AgentSimulator::wallClock()
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * kSecond + ts.tv_nsec / 1000;
}

// The event carries the agent's current generation. After a disconnect() it no longer matches and
// is skipped when it comes due.
void AgentSimulator::schedule(int agent, qint64 at)
{
    m_events.push({at, agent, m_agents[std::size_t(agent)].generation});
}

int AgentSimulator::run()
{
    // A server that is not a numeric IPv4 or IPv6 address is rejected with exit code 2. No name
    // lookup is done.
    const QHostAddress address{m_options.server};
    if (address.isNull()) {
        std::fprintf(stderr, "palvorin-agent-sim: bad server address %s\n", qPrintable(m_options.server));
        return 2;
    }
    std::memset(&m_server, 0, sizeof m_server);
    // Builds a sockaddr for the right family in m_server. connectAgent() later takes the socket
    // family from ss_family.
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *a = reinterpret_cast<sockaddr_in6 *>(&m_server);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(m_options.port);
        const Q_IPV6ADDR ip = address.toIPv6Address();
        std::memcpy(&a->sin6_addr, ip.c, 16);
        m_serverLength = sizeof(sockaddr_in6);
    } else {
        auto *a = reinterpret_cast<sockaddr_in *>(&m_server);
        a->sin_family = AF_INET;
        a->sin_port = htons(m_options.port);
        a->sin_addr.s_addr = htonl(address.toIPv4Address());
        m_serverLength = sizeof(sockaddr_in);
    }

    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    // The signals must be blocked before signalfd() is created. Otherwise SIGINT and SIGTERM would
    // still take their default action and end the process instead of appearing on the fd.
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &mask, nullptr);
    m_signals = ::signalfd(-1, &mask, SFD_NONBLOCK | SFD_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kSignalsKey;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_signals, &ev);
    ev.data.u64 = kStopKey;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_stop, &ev);

    const qint64 start = now();
    const qint64 count = qint64(m_agents.size());
    // Start times spread evenly over at most 5 s, or over one interval if that is shorter. With
    // 1000 agents and 1000 ms, agent 500 starts 0.5 s after the first.
    const qint64 ramp = std::min<qint64>(kMaxRamp, qint64(m_options.intervalMs) * 1000);
    for (qint64 i = 0; i < count; ++i)
        schedule(int(i), start + (count > 1 ? ramp * i / count : 0));

    // A warmup of 0 puts measureAt at start, so measuring begins at once. endAt stays 0, meaning
    // "no end", unless a positive duration is given.
    const qint64 measureAt = start + qint64(m_options.warmupSeconds * kSecond);
    const qint64 endAt = m_options.durationSeconds > 0 ? measureAt + qint64(m_options.durationSeconds * kSecond) : 0;
    m_measuring = measureAt <= start;
    m_measureStart = start;
    m_measureStartWall = wallClock();
    qint64 nextProgress = start + kProgressEvery;
    if (!m_options.quiet)
        std::printf("palvorin-agent-sim: %lld agents -> %s:%u, one message every %d ms\n", count,
                    qPrintable(m_options.server), m_options.port, m_options.intervalMs);

    // Up to 512 ready fds are handled per wake-up. The rest stay ready for the next epoll_wait().
    epoll_event events[512];
    bool stop = false;
    while (!stop) {
        // Each pass runs in this order: start measuring, check the end, run due events, report
        // progress, then wait for I/O until the next deadline.
        qint64 t = now();
        if (!m_measuring && t >= measureAt) {
            m_measuring = true;
            m_measureStart = t;
            m_measureStartWall = wallClock();
        }
        if (endAt && t >= endAt)
            break;
        // Events are ordered by time. Stale generations are dropped, and an event for a Connecting
        // agent does nothing, since its connect completion comes through epoll.
        while (!m_events.empty() && m_events.top().at <= t) {
            const Event e = m_events.top();
            m_events.pop();
            SimulatedAgent &agent = m_agents[std::size_t(e.agent)];
            if (e.generation != agent.generation)
                continue;
            if (agent.state == SimulatedAgent::State::Off)
                connectAgent(e.agent, t);
            else if (agent.state == SimulatedAgent::State::Connected)
                send(e.agent, t);
        }
        if (!m_options.quiet && t >= nextProgress) {
            report(t, false);
            nextProgress += kProgressEvery;
        }
        // The wait stops at the first of the next event, the end, or the start of measuring. With
        // no events, it wakes once a second.
        qint64 wait = m_events.empty() ? kSecond : m_events.top().at - t;
        if (endAt)
            wait = std::min(wait, endAt - t);
        if (!m_measuring)
            wait = std::min(wait, measureAt - t);
        // Microseconds are rounded up to milliseconds so that a deadline is not missed by busy
        // waiting: 1500 µs becomes 2 ms. A past deadline gives 0, and the limit is 1000 ms.
        const int timeout = int(std::clamp<qint64>((wait + 999) / 1000, 0, 1000));
        const int n = ::epoll_wait(m_epoll, events, 512, timeout);
        t = now();
        for (int i = 0; i < n; ++i) {
            // A signal or stop request ends the loop after this batch. The other ready fds in the
            // batch are still handled.
            if (events[i].data.u64 == kSignalsKey || events[i].data.u64 == kStopKey) {
                stop = true;
                continue;
            }
            // The key is split back into index and generation. A mismatch means readiness from a
            // socket that disconnect() has since replaced.
            const int index = int(events[i].data.u64 & 0xffffffffu);
            const auto generation = quint32(events[i].data.u64 >> 32);
            SimulatedAgent &agent = m_agents[std::size_t(index)];
            if (generation != agent.generation || agent.fd < 0)
                continue;
            // A Connecting socket was registered only for EPOLLOUT, so any event on it means that
            // the connect has finished, with or without success.
            if (agent.state == SimulatedAgent::State::Connecting) {
                connected(index, t);
                continue;
            }
            if (events[i].events & (EPOLLIN | EPOLLERR | EPOLLHUP))
                receive(index, t);
        }
    }
    // The final statistics print even when the process is quiet, without the "progress: " prefix.
    report(now(), true);
    return 0;
}

void AgentSimulator::connectAgent(int index, qint64 at)
{
    SimulatedAgent &agent = m_agents[std::size_t(index)];
    // The socket is nonblocking, so connect() usually returns EINPROGRESS, and the result arrives
    // later as EPOLLOUT.
    agent.fd = ::socket(m_server.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (agent.fd < 0) {
        std::fprintf(stderr, "palvorin-agent-sim: socket: %s\n", std::strerror(errno));
        // The state is still Off here, so disconnect() counts no reconnect. It only schedules a
        // new try in 5 s.
        disconnect(index, at + 5 * kSecond);
        return;
    }
    const int r = ::connect(agent.fd, reinterpret_cast<const sockaddr *>(&m_server), m_serverLength);
    // An immediate failure retries after 1 s plus up to 1 s of jitter, so that agents refused
    // together do not all return at the same moment.
    if (r != 0 && errno != EINPROGRESS) {
        disconnect(index, at + kSecond + qint64(m_random() % 1000000));
        return;
    }
    agent.state = SimulatedAgent::State::Connecting;
    epoll_event ev{};
    ev.events = EPOLLOUT;
    // Generation in the high 32 bits, index in the low 32 bits. run() splits the key this way.
    ev.data.u64 = quint64(agent.generation) << 32 | quint32(index);
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, agent.fd, &ev);
}

void AgentSimulator::connected(int index, qint64 at)
{
    SimulatedAgent &agent = m_agents[std::size_t(index)];
    // SO_ERROR gives the outcome of the nonblocking connect. 0 means that it succeeded.
    int error = 0;
    socklen_t length = sizeof error;
    ::getsockopt(agent.fd, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0) {
        disconnect(index, at + kSecond + qint64(m_random() % 1000000));
        return;
    }
    agent.state = SimulatedAgent::State::Connected;
    ++m_connected;
    // Replies are timed by their arrival in the kernel, so that this process's own
    // scheduling delays do not count against the console.
    const int on = 1;
    ::setsockopt(agent.fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = quint64(agent.generation) << 32 | quint32(index);
    ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, agent.fd, &ev);
    // Each agent keeps its own phase within the interval.
    schedule(index, at + qint64(m_random() % quint64(m_options.intervalMs * 1000)));
}

void AgentSimulator::send(int index, qint64 at)
{
    SimulatedAgent &agent = m_agents[std::size_t(index)];
    // Sessions and chat come from the agent's own state. The same generator feeds every agent.
    const QByteArray message = agent.nextMessage(m_random, m_chatProbability, m_options.users);
    // The send time is taken before the write, in wall-clock time, to match the kernel's receive
    // timestamps.
    const qint64 sentAt = wallClock();
    const ssize_t written = m_write(agent.fd, message.constData(), std::size_t(message.size()));
    if (written != message.size()) {
        // These errors mean that nothing was written and the connection is still usable. Any other
        // short result is a failure or a partial write.
        const bool nothingSent = written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
        if (!nothingSent) {
            // A failure, or part of the message: the console would read the rest glued to
            // the next message. Start over on a new connection.
            if (written > 0)
                ++m_lost;
            disconnect(index, at + kSecond);
            return;
        }
        ++m_lost;   // a full socket: this message is lost
    } else {
        // When the ring is full, the oldest send time is dropped, and that message is counted as
        // lost. A later reply then pairs with a newer send.
        if (agent.sentCount == int(agent.sent.size())) {
            ++m_lost;   // four replies outstanding: forget the oldest
            agent.sentFirst = (agent.sentFirst + 1) % int(agent.sent.size());
            --agent.sentCount;
        }
        // The new time goes in the slot after the newest entry, modulo the ring size.
        agent.sent[std::size_t((agent.sentFirst + agent.sentCount) % int(agent.sent.size()))] = sentAt;
        ++agent.sentCount;
        if (m_measuring)
            ++m_sent;
    }
    // The next send is one interval after this one, whether or not this one was delivered.
    schedule(index, at + qint64(m_options.intervalMs) * 1000);
}

void AgentSimulator::receive(int index, qint64 at)
{
    SimulatedAgent &agent = m_agents[std::size_t(index)];
    char buffer[kReadBuffer];
    // The control buffer has room for one SCM_TIMESTAMPNS timespec. It must be aligned for cmsghdr
    // so that the CMSG macros can read it.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    iovec data{buffer, sizeof buffer};
    msghdr header{};
    header.msg_iov = &data;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(agent.fd, &header, 0);
    // 0 means the console closed the connection. Other errors also reconnect, after 1 to 3 s.
    // EAGAIN and EINTR only return and wait for the next readiness.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        disconnect(index, at + kSecond + qint64(m_random() % (2 * kSecond)));
        return;
    }
    if (n < 0)
        return;
    qint64 arrived = 0;
    // This takes the kernel arrival time from the control messages. If none is present, the
    // current wall clock is used, which also counts this process's delay.
    for (cmsghdr *c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
            timespec ts{};
            std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
            arrived = qint64(ts.tv_sec) * kSecond + ts.tv_nsec / 1000;
        }
    }
    if (arrived == 0)
        arrived = wallClock();
    const char *p = buffer;
    const char *end = buffer + n;
    // Each '\r' ends one reply. The text before the first '\r' is joined to what an earlier read
    // left in partial, and the unended rest is kept for the next read.
    while (p < end) {
        const char *cr = static_cast<const char *>(std::memchr(p, '\r', std::size_t(end - p)));
        if (!cr) {
            agent.partial.append(p, end - p);
            break;
        }
        QByteArray reply = agent.partial + QByteArray(p, cr - p);
        agent.partial.clear();
        p = cr + 1;
        // Replies are matched to sends first in, first out. A reply with no outstanding send is
        // still obeyed but not timed.
        if (agent.sentCount > 0) {
            const qint64 sentAt = agent.sent[std::size_t(agent.sentFirst)];
            agent.sentFirst = (agent.sentFirst + 1) % int(agent.sent.size());
            --agent.sentCount;
            // A send from before measuring began is dropped without being timed, so that warmup
            // replies do not skew the statistics. A negative difference from clock skew counts as
            // 0.
            if (m_measuring && sentAt >= m_measureStartWall) {
                m_latency.add(std::max<qint64>(0, arrived - sentAt));
                ++m_replies;
            }
        }
        QString user;
        QString text;
        switch (agent.apply(reply, &user, &text)) {
        case SimulatedAgent::Command::Off:
            ++m_offs;
            if (!m_options.quiet)
                std::printf("%s: OFF %s, off for %d s\n", qPrintable(agent.host()),
                            reply.mid(4).constData(), m_options.offSeconds);
            // OFF closes the connection and leaves the rest of this buffer unread. The agent comes
            // back after off-seconds plus up to 1 s.
            disconnect(index, at + qint64(m_options.offSeconds) * kSecond + qint64(m_random() % kSecond));
            return;
        case SimulatedAgent::Command::Logout:
            ++m_logouts;
            if (!m_options.quiet)
                std::printf("%s: LOGOUT %s\n", qPrintable(agent.host()), qPrintable(user));
            break;
        case SimulatedAgent::Command::Message:
            ++m_messages;
            if (!m_options.quiet)
                std::printf("%s: MSG to %s: %s\n", qPrintable(agent.host()), qPrintable(user), qPrintable(text));
            if (m_options.answer)
                agent.queueAnswer(user, text);
            break;
        default:
            break;
        }
    }
    // An unended reply is only discarded after it exceeds kReadBuffer bytes.
    if (agent.partial.size() > kReadBuffer)
        agent.partial.clear();   // a console that never ends its reply
}

void AgentSimulator::disconnect(int index, qint64 reconnectAt)
{
    SimulatedAgent &agent = m_agents[std::size_t(index)];
    if (agent.fd >= 0) {
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, agent.fd, nullptr);
        ::close(agent.fd);
        agent.fd = -1;
    }
    // Only a Connected agent was counted in m_connected, and only one that was Connecting or
    // Connected counts as a reconnect.
    if (agent.state == SimulatedAgent::State::Connected)
        --m_connected;
    if (agent.state != SimulatedAgent::State::Off)
        ++m_reconnects;
    agent.state = SimulatedAgent::State::Off;
    // The outstanding send times and any partial reply belong to the old connection, so both are
    // reset.
    agent.sentCount = 0;
    agent.partial.clear();
    // The new generation voids every queued event and epoll key of the old connection. Only the
    // event scheduled next carries it.
    ++agent.generation;
    schedule(index, reconnectAt);
}

void AgentSimulator::report(qint64 at, bool final)
{
    // The floor of 1 µs avoids a division by zero right after measuring starts. The percentiles
    // re-sort every sample on each call.
    const double seconds = std::max(1e-6, double(at - m_measureStart) / kSecond);
    const double p50 = m_latency.percentileMs(0.50);
    const double p99 = m_latency.percentileMs(0.99);
    const double max = m_latency.percentileMs(1.0);
    std::printf("%sagents=%zu connected=%d sent=%llu replies=%llu msgs_per_s=%.1f p50_ms=%.2f p99_ms=%.2f "
                "max_ms=%.2f lost=%llu reconnects=%llu off=%llu logout=%llu msg=%llu\n",
                final ? "" : "progress: ", m_agents.size(), m_connected, (unsigned long long)m_sent,
                (unsigned long long)m_replies, double(m_replies) / seconds, p50, p99, max,
                (unsigned long long)m_lost, (unsigned long long)m_reconnects, (unsigned long long)m_offs,
                (unsigned long long)m_logouts, (unsigned long long)m_messages);
    std::fflush(stdout);
}

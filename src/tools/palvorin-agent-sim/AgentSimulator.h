#pragma once

#include "LatencyStats.h"
#include "SimOptions.h"
#include "SimulatedAgent.h"

#include <netinet/in.h>
#include <sys/types.h>

#include <functional>
#include <queue>
#include <random>
#include <vector>

// Runs every simulated agent on one epoll loop: connects them gradually, sends each one's
// message once per interval, times the replies and obeys the commands in them.
class AgentSimulator
{
public:
    // Writes bytes on an agent's socket: ::send by default; tests put a short write in.
    using Writer = std::function<ssize_t(int fd, const char *data, std::size_t size)>;

    explicit AgentSimulator(const SimOptions &options);
    ~AgentSimulator();
    AgentSimulator(const AgentSimulator &) = delete;
    AgentSimulator &operator=(const AgentSimulator &) = delete;

    // Runs until the measured time is over, SIGINT/SIGTERM or requestStop(); returns the
    // exit code.
    int run();
    // Ends run() soon; callable from any thread.
    void requestStop();
    void setWriter(Writer writer) { m_write = std::move(writer); }

private:
    struct Event
    {
        qint64 at;          // microseconds, monotonic
        int agent;
        quint32 generation;
        bool operator>(const Event &other) const { return at > other.at; }
    };

    static qint64 now();        // monotonic, for the schedule
    static qint64 wallClock();  // the clock of kernel receive timestamps, for latencies
    void schedule(int agent, qint64 at);
    void connectAgent(int index, qint64 at);
    void connected(int index, qint64 at);
    void send(int index, qint64 at);
    void receive(int index, qint64 at);
    void disconnect(int index, qint64 reconnectAt);
    void report(qint64 at, bool final);

    SimOptions m_options;
    std::vector<SimulatedAgent> m_agents;
    std::priority_queue<Event, std::vector<Event>, std::greater<>> m_events;
    std::mt19937_64 m_random;
    sockaddr_storage m_server{};
    socklen_t m_serverLength{0};
    int m_epoll{-1};
    int m_signals{-1};
    int m_stop{-1};
    Writer m_write;
    double m_chatProbability{0};

    // Measured period.
    bool m_measuring{false};
    qint64 m_measureStart{0};
    qint64 m_measureStartWall{0};
    LatencyStats m_latency;
    quint64 m_sent{0};
    quint64 m_replies{0};
    quint64 m_lost{0};
    quint64 m_reconnects{0};
    quint64 m_offs{0};
    quint64 m_logouts{0};
    quint64 m_messages{0};
    int m_connected{0};
};

#pragma once

#include "Signal.h"
#include "UnixListener.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class ChatOutbox;
class StreamSocket;
class SessionSource;
class SessionTable;

// The service's end of the Unix socket that the session helpers connect to. Who is on the
// other end is taken from the kernel (SO_PEERCRED): a helper speaks only for the session
// its process belongs to, and that session must be its own user's.
class HelperServer
{
public:
    static constexpr int kMaxHelpers = 256;
    static constexpr std::size_t kMaxWaitingLines = 100;   // per user without a helper

    HelperServer(SessionSource &source, SessionTable &table, ChatOutbox &outbox);
    ~HelperServer();
    HelperServer(const HelperServer &) = delete;
    HelperServer &operator=(const HelperServer &) = delete;

    bool listen(const std::string &path);
    const std::string &errorString() const { return m_server.errorString(); }

    // A supervisor's line for a user: to every helper of that user, or kept until one comes.
    void deliver(const std::string &user, const std::string &text);
    // A notice to every graphical session.
    void notice(const std::string &text);
    int helpers() const { return int(m_helpers.size()); }

    Signal<> chatQueued;

private:
    struct Helper;

    void accept();
    void read(Helper &helper);
    void handle(Helper &helper, const std::vector<std::string> &fields);
    void drop(StreamSocket *socket);
    Helper *helperOf(StreamSocket *socket);

    SessionSource &m_source;
    SessionTable &m_table;
    ChatOutbox &m_outbox;
    UnixListener m_server;
    std::vector<std::unique_ptr<Helper>> m_helpers;
    std::unordered_map<std::string, std::deque<std::string>> m_waiting;   // user -> lines not yet shown
    std::unordered_map<std::string, std::int64_t> m_lastSequence;         // helper instance -> last chat line taken
};

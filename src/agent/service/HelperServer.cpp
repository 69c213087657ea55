#include "HelperServer.h"

#include "AgentLog.h"
#include "ChatOutbox.h"
#include "EventLoop.h"
#include "HelperLine.h"
#include "SessionSource.h"
#include "SessionTable.h"
#include "StreamSocket.h"
#include "WireText.h"

#include <sys/socket.h>

struct HelperServer::Helper
{
    std::unique_ptr<StreamSocket> socket;
    std::string sessionId;
    std::string user;
    std::string buffer;
};

namespace {

// A socket is let go after the callback that found it finished has returned.
void dispose(std::unique_ptr<StreamSocket> socket)
{
    std::shared_ptr<StreamSocket> doomed{std::move(socket)};
    EventLoop::post([doomed] {});
}

std::string joinFrom(const std::vector<std::string> &fields, std::size_t first)
{
    std::string text;
    for (std::size_t i = first; i < fields.size(); ++i) {
        if (i > first)
            text += ' ';
        text += fields[i];
    }
    return text;
}

} // namespace

HelperServer::HelperServer(SessionSource &source, SessionTable &table, ChatOutbox &outbox)
    : m_source{source}, m_table{table}, m_outbox{outbox}
{
    m_server.newConnection.connect([this] { accept(); });
}

HelperServer::~HelperServer() = default;

bool HelperServer::listen(const std::string &path)
{
    return m_server.listen(path);
}

HelperServer::Helper *HelperServer::helperOf(StreamSocket *socket)
{
    for (const auto &helper : m_helpers) {
        if (helper->socket.get() == socket)
            return helper.get();
    }
    return nullptr;
}

void HelperServer::accept()
{
    while (std::unique_ptr<StreamSocket> socket = m_server.nextPendingConnection()) {
        ucred peer{};
        socklen_t length = sizeof peer;
        const int fd = socket->descriptor();
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.pid <= 0) {
            logWarning(lcAgent) << "session helper refused: no peer credentials";
            continue;
        }
        const std::string sessionId = m_source.sessionOfProcess(peer.pid, peer.uid);
        const SessionInfo *session = m_table.find(sessionId);
        if (sessionId.empty() || !session || session->uid != peer.uid || int(m_helpers.size()) >= kMaxHelpers) {
            logWarning(lcAgent) << "session helper refused: pid " << int(peer.pid) << " uid " << unsigned(peer.uid)
                                << " has no session of its own here";
            continue;
        }
        auto helper = std::make_unique<Helper>();
        StreamSocket *raw = socket.get();
        helper->socket = std::move(socket);
        helper->sessionId = sessionId;
        helper->user = session->user;
        logInfo(lcAgent) << "session helper of " << helper->user << " in session " << sessionId;
        raw->readyRead.connect([this, raw] {
            if (Helper *h = helperOf(raw))
                read(*h);
        });
        raw->disconnected.connect([this, raw] { drop(raw); });
        raw->errorOccurred.connect([this, raw] {
            logDebug(lcAgent) << "session helper connection: " << raw->errorString();
            drop(raw);
        });
        const std::string user = helper->user;
        m_helpers.push_back(std::move(helper));
        // Lines the supervisor wrote while no helper of this user was there.
        const auto waiting = m_waiting.find(user);
        if (waiting != m_waiting.end()) {
            for (const std::string &text : waiting->second)
                raw->write(HelperLine::encode({"MSG", text}));
            m_waiting.erase(waiting);
        }
    }
}

void HelperServer::drop(StreamSocket *socket)
{
    for (auto it = m_helpers.begin(); it != m_helpers.end(); ++it) {
        if ((*it)->socket.get() == socket) {
            m_table.clearActivity((*it)->sessionId);
            dispose(std::move((*it)->socket));
            m_helpers.erase(it);
            return;
        }
    }
}

void HelperServer::read(Helper &helper)
{
    helper.buffer += helper.socket->readAll();
    bool overflow = false;
    const std::vector<std::string> lines = HelperLine::split(helper.buffer, &overflow);
    StreamSocket *socket = helper.socket.get();
    const std::string user = helper.user;
    for (const std::string &line : lines) {
        handle(helper, HelperLine::decode(line));
        if (!helperOf(socket))
            return;
    }
    if (overflow) {
        logWarning(lcAgent) << "session helper of " << user << " sent an overlong line: dropped";
        socket->abort();
        drop(socket);
    }
}

void HelperServer::handle(Helper &helper, const std::vector<std::string> &fields)
{
    const std::string &kind = fields.front();
    if (kind == "WINDOW" && fields.size() >= 4) {
        m_table.setActivity(helper.sessionId, {helper.user, fields[1], fields[2], joinFrom(fields, 3)});
    } else if (kind == "CHAT" && fields.size() >= 4) {
        const std::string key = helper.user + '/' + fields[1];
        long long sequence = 0;
        if (!WireText::toInt(fields[2], &sequence))
            return;
        // A line sent again after a lost acknowledgement is taken once.
        const auto last = m_lastSequence.find(key);
        if (last == m_lastSequence.end() || sequence > last->second) {
            m_outbox.enqueue(helper.user, joinFrom(fields, 3));
            m_lastSequence[key] = sequence;
            chatQueued.fire();
        }
        helper.socket->write(HelperLine::encode({"CHATACK", fields[1], fields[2]}));
    } else {
        logDebug(lcAgent) << "session helper line ignored: " << kind;
    }
}

void HelperServer::deliver(const std::string &user, const std::string &text)
{
    bool shown = false;
    for (const auto &helper : m_helpers) {
        if (helper->user == user) {
            helper->socket->write(HelperLine::encode({"MSG", text}));
            shown = true;
        }
    }
    if (shown)
        return;
    std::deque<std::string> &waiting = m_waiting[user];
    if (waiting.size() >= kMaxWaitingLines) {
        logWarning(lcAgent) << "no session helper of " << user << " for a long time: oldest line dropped";
        waiting.pop_front();
    }
    waiting.push_back(text);
    logInfo(lcAgent) << "line for " << user << " kept until a session helper of theirs connects";
}

void HelperServer::notice(const std::string &text)
{
    for (const auto &helper : m_helpers)
        helper->socket->write(HelperLine::encode({"NOTICE", text}));
}

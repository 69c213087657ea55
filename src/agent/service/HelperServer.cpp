#include "HelperServer.h"

#include "AgentLog.h"
#include "ChatOutbox.h"
#include "HelperLine.h"
#include "SessionSource.h"
#include "SessionTable.h"

#include "StreamSocket.h"

#include <sys/socket.h>

struct HelperServer::Helper
{
    StreamSocket *socket{nullptr};
    QString sessionId;
    QString user;
    QByteArray buffer;
};

HelperServer::HelperServer(SessionSource &source, SessionTable &table, ChatOutbox &outbox, QObject *parent)
    : QObject{parent}, m_source{source}, m_table{table}, m_outbox{outbox}
{
    connect(&m_server, &UnixListener::newConnection, this, &HelperServer::accept);
}

HelperServer::~HelperServer()
{
    for (const auto &helper : m_helpers)
        helper->socket->disconnect(this);
}

bool HelperServer::listen(const QString &path)
{
    return m_server.listen(path);
}

HelperServer::Helper *HelperServer::helperOf(StreamSocket *socket)
{
    for (const auto &helper : m_helpers) {
        if (helper->socket == socket)
            return helper.get();
    }
    return nullptr;
}

void HelperServer::accept()
{
    while (StreamSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        ucred peer{};
        socklen_t length = sizeof peer;
        const int fd = socket->descriptor();
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.pid <= 0) {
            qCWarning(lcAgent) << "session helper refused: no peer credentials";
            socket->deleteLater();
            continue;
        }
        const QString sessionId = m_source.sessionOfProcess(peer.pid, peer.uid);
        const SessionInfo *session = m_table.find(sessionId);
        if (sessionId.isEmpty() || !session || session->uid != peer.uid || int(m_helpers.size()) >= kMaxHelpers) {
            qCWarning(lcAgent) << "session helper refused: pid" << peer.pid << "uid" << peer.uid
                               << "has no session of its own here";
            socket->deleteLater();
            continue;
        }
        auto helper = std::make_unique<Helper>();
        helper->socket = socket;
        helper->sessionId = sessionId;
        helper->user = session->user;
        qCInfo(lcAgent) << "session helper of" << helper->user << "in session" << sessionId;
        connect(socket, &StreamSocket::readyRead, this, [this, socket] {
            if (Helper *h = helperOf(socket))
                read(*h);
        });
        connect(socket, &StreamSocket::disconnected, this, [this, socket] { drop(socket); });
        connect(socket, &StreamSocket::errorOccurred, this, [this, socket] {
            qCDebug(lcAgent) << "session helper connection:" << socket->errorString();
            drop(socket);
        });
        Helper &h = *helper;
        m_helpers.push_back(std::move(helper));
        // Lines the supervisor wrote while no helper of this user was there.
        const auto waiting = m_waiting.find(h.user);
        if (waiting != m_waiting.end()) {
            for (const QString &text : *waiting)
                socket->write(HelperLine::encode({QStringLiteral("MSG"), text}));
            m_waiting.erase(waiting);
        }
    }
}

void HelperServer::drop(StreamSocket *socket)
{
    for (auto it = m_helpers.begin(); it != m_helpers.end(); ++it) {
        if ((*it)->socket == socket) {
            m_table.clearActivity((*it)->sessionId);
            m_helpers.erase(it);
            break;
        }
    }
    socket->deleteLater();
}

void HelperServer::read(Helper &helper)
{
    helper.buffer += helper.socket->readAll();
    bool overflow = false;
    const QList<QByteArray> lines = HelperLine::split(helper.buffer, &overflow);
    StreamSocket *socket = helper.socket;
    for (const QByteArray &line : lines) {
        handle(helper, HelperLine::decode(line));
        if (!helperOf(socket))
            return;
    }
    if (overflow) {
        qCWarning(lcAgent) << "session helper of" << helper.user << "sent an overlong line: dropped";
        socket->abort();
        drop(socket);
    }
}

void HelperServer::handle(Helper &helper, const QStringList &fields)
{
    const QString &kind = fields.first();
    if (kind == u"WINDOW" && fields.size() >= 4) {
        m_table.setActivity(helper.sessionId, {helper.user, fields.at(1), fields.at(2), fields.mid(3).join(u' ')});
    } else if (kind == u"CHAT" && fields.size() >= 4) {
        const QString key = helper.user + u'/' + fields.at(1);
        bool ok = false;
        const qint64 sequence = fields.at(2).toLongLong(&ok);
        if (!ok)
            return;
        // A line sent again after a lost acknowledgement is taken once.
        if (sequence > m_lastSequence.value(key, -1)) {
            m_outbox.enqueue(helper.user, fields.mid(3).join(u' '));
            m_lastSequence.insert(key, sequence);
            Q_EMIT chatQueued();
        }
        helper.socket->write(HelperLine::encode({QStringLiteral("CHATACK"), fields.at(1), fields.at(2)}));
    } else {
        qCDebug(lcAgent) << "session helper line ignored:" << kind;
    }
}

void HelperServer::deliver(const QString &user, const QString &text)
{
    bool shown = false;
    for (const auto &helper : m_helpers) {
        if (helper->user == user) {
            helper->socket->write(HelperLine::encode({QStringLiteral("MSG"), text}));
            shown = true;
        }
    }
    if (shown)
        return;
    std::deque<QString> &waiting = m_waiting[user];
    if (waiting.size() >= kMaxWaitingLines) {
        qCWarning(lcAgent) << "no session helper of" << user << "for a long time: oldest line dropped";
        waiting.pop_front();
    }
    waiting.push_back(text);
    qCInfo(lcAgent) << "line for" << user << "kept until a session helper of theirs connects";
}

void HelperServer::notice(const QString &text)
{
    for (const auto &helper : m_helpers)
        helper->socket->write(HelperLine::encode({QStringLiteral("NOTICE"), text}));
}

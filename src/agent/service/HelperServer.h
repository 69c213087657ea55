#pragma once

#include "UnixListener.h"

#include <QHash>
#include <QObject>

#include <deque>
#include <memory>
#include <vector>

class ChatOutbox;
class StreamSocket;
class SessionSource;
class SessionTable;

// The service's end of the Unix socket that the session helpers connect to. Who is on the
// other end is taken from the kernel (SO_PEERCRED): a helper speaks only for the session
// its process belongs to, and that session must be its own user's.
class HelperServer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxHelpers = 256;
    static constexpr std::size_t kMaxWaitingLines = 100;   // per user without a helper

    HelperServer(SessionSource &source, SessionTable &table, ChatOutbox &outbox, QObject *parent = nullptr);
    ~HelperServer() override;

    bool listen(const QString &path);
    QString errorString() const { return m_server.errorString(); }

    // A supervisor's line for a user: to every helper of that user, or kept until one comes.
    void deliver(const QString &user, const QString &text);
    // A notice to every graphical session.
    void notice(const QString &text);
    int helpers() const { return int(m_helpers.size()); }

Q_SIGNALS:
    void chatQueued();

private:
    struct Helper;

    void accept();
    void read(Helper &helper);
    void handle(Helper &helper, const QStringList &fields);
    void drop(StreamSocket *socket);
    Helper *helperOf(StreamSocket *socket);

    SessionSource &m_source;
    SessionTable &m_table;
    ChatOutbox &m_outbox;
    UnixListener m_server{this};
    std::vector<std::unique_ptr<Helper>> m_helpers;
    QHash<QString, std::deque<QString>> m_waiting;   // user -> lines not yet shown
    QHash<QString, qint64> m_lastSequence;           // helper instance -> last chat line taken
};

#pragma once

#include "ActivitySpool.h"

#include "db/ConnectionParams.h"
#include "db/DbConnection.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Empties the spool into the shared database: the oldest events first, in batches of one
// transaction each, every interval while there is something to send and at once again while a
// full batch went through. When the database is away the events stay in the spool; the
// attempts then slow down up to backoffMaxMs, and the outage is logged once, with its end.
// The connection to the database is opened when there is something to send and closed again
// after idleCloseMs with nothing to send, so an idle sender holds no connection (nor its
// buffers, nor a session on the server); the program then ends (idle()). The service appends
// to the same spool meanwhile.
class SpoolSender : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultBatch = 500;
    // A batch the database refuses this many times while it answers is sent event by event,
    // and the events it still refuses are set aside in the spool, so they do not hold the rest.
    static constexpr int kRefusalsBeforeSplit = 3;
    static constexpr int kDefaultIdleCloseMs = 60000;

    SpoolSender(ActivitySpool &spool, const ConnectionParams &params, QObject *parent = nullptr);

    void setIntervalMs(int ms) { m_intervalMs = ms; }
    void setBackoffMaxMs(int ms) { m_backoffMaxMs = ms; }
    void setBatchSize(int events) { m_batch = qMax(1, events); }
    void setIdleCloseMs(int ms) { m_idleCloseMs = ms; }

    void start();
    void stop() { m_timer.stop(); }
    // One batch now. False when the database was not reachable or refused the batch.
    bool sendBatch();
    // Batches until the spool is empty or the database fails.
    bool sendAll();
    // Batches until the spool is empty, the database fails or timeoutMs have passed; true
    // when the spool is empty.
    bool sendFor(int timeoutMs);

    bool databaseAway() const { return m_away; }
    bool connectionOpen() const { return m_connection.isOpen(); }
    qint64 sentEvents() const { return m_sent; }

Q_SIGNALS:
    void sent(qint64 events);
    // Nothing was sent for idleCloseMs and the spool is empty (the connection is closed).
    void idle();
    // The database has been away for idleCloseMs; the events wait in the spool.
    void gaveUp();

private:
    void tick();
    bool databaseAnswers();
    void sendOneByOne(const std::vector<ActivitySpool::Entry> &entries);
    void closeWhenIdle();

    ActivitySpool &m_spool;
    DbConnection m_connection;
    QTimer m_timer;
    int m_intervalMs{2000};
    int m_backoffMaxMs{60000};
    int m_batch{kDefaultBatch};
    int m_idleCloseMs{kDefaultIdleCloseMs};
    QElapsedTimer m_sinceSent;
    QElapsedTimer m_awaySince;
    int m_waitMs{0};
    bool m_away{false};
    bool m_fullBatch{false};
    int m_refusals{0};
    qint64 m_sent{0};
};

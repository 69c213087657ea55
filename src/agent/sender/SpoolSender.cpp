#include "SpoolSender.h"
#include "ActivitySpool.h"
#include "LogWriter.h"
#include "SenderLog.h"

#include "db/DbError.h"

#include <malloc.h>

SpoolSender::SpoolSender(ActivitySpool &spool, const ConnectionParams &params, QObject *parent)
    : QObject{parent}, m_spool{spool}
{
    m_connection.setParams(params);
    m_connection.setCreateIfMissing(false);   // a missing file is a database away, not a new one
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SpoolSender::tick);
}

void SpoolSender::start()
{
    m_waitMs = m_intervalMs;
    if (!m_sinceSent.isValid())
        m_sinceSent.start();
    m_timer.start(0);
}

bool SpoolSender::sendBatch()
{
    const std::vector<ActivitySpool::Entry> entries = m_spool.front(m_batch);
    m_fullBatch = int(entries.size()) == m_batch;
    if (entries.empty())
        return true;
    std::vector<ActivityEvent> events;
    events.reserve(entries.size());
    for (const ActivitySpool::Entry &entry : entries)
        events.push_back(entry.event);
    try {
        LogWriter{m_connection}.write(events);
    } catch (const DbError &error) {
        if (databaseAnswers()) {
            qCWarning(lcSender).noquote() << "activity logs: the database refused a batch:" << error.message();
            if (++m_refusals >= kRefusalsBeforeSplit)
                sendOneByOne(entries);
            return false;
        }
        if (!m_away) {
            qCWarning(lcSender).noquote() << "activity logs: the database is not reachable, events wait in the spool:"
                                          << error.message();
            m_awaySince.start();
        }
        m_away = true;
        m_connection.close();
        return false;
    }
    if (m_away)
        qCInfo(lcSender) << "activity logs: the database is back; events waiting:" << m_spool.count();
    m_away = false;
    m_refusals = 0;
    m_spool.removeUpTo(entries.back().id);
    m_sent += qint64(entries.size());
    m_sinceSent.start();
    Q_EMIT sent(qint64(entries.size()));
    return true;
}

bool SpoolSender::databaseAnswers()
{
    m_connection.close();
    try {
        m_connection.open();
        return true;
    } catch (const DbError &) {
        return false;
    }
}

void SpoolSender::sendOneByOne(const std::vector<ActivitySpool::Entry> &entries)
{
    m_refusals = 0;
    for (const ActivitySpool::Entry &entry : entries) {
        try {
            LogWriter{m_connection}.write({entry.event});
        } catch (const DbError &error) {
            if (!databaseAnswers())
                return;   // away after all: the rest waits in the spool
            qCWarning(lcSender).noquote() << "activity logs: an event the database refuses is set aside in the spool"
                                          << "(table refused, id" << entry.id << "):" << error.message();
            m_spool.setAside(entry.id);
            continue;
        }
        m_spool.removeUpTo(entry.id);
        ++m_sent;
    }
}

bool SpoolSender::sendAll()
{
    while (!m_spool.isEmpty()) {
        if (!sendBatch())
            return false;
    }
    return true;
}

bool SpoolSender::sendFor(int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!m_spool.isEmpty()) {
        if (elapsed.hasExpired(timeoutMs) || !sendBatch())
            return m_spool.isEmpty();
    }
    return true;
}

void SpoolSender::closeWhenIdle()
{
    if (!m_spool.isEmpty() || (m_sinceSent.isValid() && !m_sinceSent.hasExpired(m_idleCloseMs)))
        return;
    if (m_connection.isOpen()) {
        qCDebug(lcSender) << "activity logs: nothing to send for" << m_idleCloseMs << "ms: database connection closed";
        m_connection.close();
        m_spool.releaseMemory();
        ::malloc_trim(0);
    }
    Q_EMIT idle();
}

void SpoolSender::tick()
{
    if (sendBatch()) {
        m_waitMs = m_intervalMs;
        closeWhenIdle();
        m_timer.start(m_fullBatch ? 0 : m_intervalMs);
    } else {
        m_waitMs = qMin(m_backoffMaxMs, qMax(m_intervalMs, m_waitMs * 2));
        m_timer.start(m_waitMs);
        if (m_away && m_awaySince.hasExpired(m_idleCloseMs))
            Q_EMIT gaveUp();
    }
}

#include "ActivitySpool.h"
#include "RecorderLog.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

QString timeText(const QDateTime &time)
{
    return time.isValid() ? time.toString(kTimeFormat) : QString{};
}

QDateTime timeOf(const QVariant &value)
{
    const QString text = value.toString();
    return text.isEmpty() ? QDateTime{} : QDateTime::fromString(text, kTimeFormat);
}

} // namespace

ActivitySpool::ActivitySpool()
{
    static QAtomicInteger<int> counter;
    m_connection = QStringLiteral("palvorin-spool-%1").arg(counter.fetchAndAddRelaxed(1));
}

ActivitySpool::~ActivitySpool()
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool ActivitySpool::exec(const QString &sql) const
{
    QSqlQuery query{QSqlDatabase::database(m_connection, false)};
    if (query.exec(sql))
        return true;
    qCWarning(lcRecorder).noquote() << "spool:" << query.lastError().text();
    return false;
}

bool ActivitySpool::open(const QString &path, qint64 maxEvents)
{
    m_maxEvents = qMax<qint64>(1, maxEvents);
    QDir{}.mkpath(QFileInfo{path}.absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    if (!db.open()) {
        m_error = QStringLiteral("%1: %2").arg(path, db.lastError().text());
        return false;
    }
    // WAL with normal syncing: a committed event survives a crash of the agent, and at worst
    // the last moments are lost with power.
    // The spool is written a row at a time and read a batch at a time, front to back: a small
    // page cache serves that as well as SQLite's default 2 MB, which a long backlog after an
    // outage would fill and keep. No memory mapping of the file either.
    const bool ready = exec(QStringLiteral("PRAGMA journal_mode=WAL")) && exec(QStringLiteral("PRAGMA synchronous=NORMAL"))
        && exec(QStringLiteral("PRAGMA cache_size=-%1").arg(kCacheKiB)) && exec(QStringLiteral("PRAGMA mmap_size=0"))
        && exec(QStringLiteral("CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, kind INTEGER, log INTEGER, "
                               "equipo TEXT, usuario TEXT, path TEXT, version TEXT, title TEXT, ip TEXT, type INTEGER, "
                               "start TEXT, time TEXT)"))
        && exec(QStringLiteral("CREATE TABLE IF NOT EXISTS refused AS SELECT * FROM events WHERE 0"))
        && exec(QStringLiteral("CREATE TABLE IF NOT EXISTS state (key TEXT PRIMARY KEY, value TEXT)"));
    if (!ready) {
        m_error = QStringLiteral("%1: cannot create the spool tables").arg(path);
        return false;
    }
    // Window titles are private: the spool is the agent's alone.
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        qCWarning(lcRecorder).noquote() << "spool: cannot make" << path << "private to the agent";
    QSqlQuery query{db};
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM events")))
        qCWarning(lcRecorder).noquote() << "spool: cannot count the kept events:" << query.lastError().text();
    m_count = query.next() ? query.value(0).toLongLong() : 0;
    m_open = true;
    return true;
}

bool ActivitySpool::append(const std::vector<ActivityEvent> &events)
{
    if (events.empty())
        return true;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const auto lost = [&](const QString &why) {
        db.rollback();
        qCWarning(lcRecorder).noquote() << "spool: cannot keep" << events.size() << "events:" << why;
        setState(QStringLiteral("dropped"), QString::number(dropped() + qint64(events.size())));
        return false;
    };
    if (!db.transaction())
        return lost(db.lastError().text());
    QSqlQuery insert{db};
    insert.prepare(QStringLiteral("INSERT INTO events (kind, log, equipo, usuario, path, version, title, ip, type, start, time) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const ActivityEvent &e : events) {
        insert.addBindValue(int(e.kind));
        insert.addBindValue(int(e.log));
        insert.addBindValue(e.equipo);
        insert.addBindValue(e.usuario);
        insert.addBindValue(e.path);
        insert.addBindValue(e.version);
        insert.addBindValue(e.title);
        insert.addBindValue(e.ip);
        insert.addBindValue(e.type);
        insert.addBindValue(timeText(e.start));
        insert.addBindValue(timeText(e.time));
        if (!insert.exec())
            return lost(insert.lastError().text());
    }
    const qint64 over = m_count + qint64(events.size()) - m_maxEvents;
    if (over > 0) {
        QSqlQuery drop{db};
        drop.prepare(QStringLiteral("DELETE FROM events WHERE id IN (SELECT id FROM events ORDER BY id LIMIT ?)"));
        drop.addBindValue(over);
        if (!drop.exec())
            return lost(drop.lastError().text());
        QSqlQuery counter{db};
        counter.prepare(QStringLiteral("INSERT OR REPLACE INTO state (key, value) VALUES ('dropped', ?)"));
        counter.addBindValue(QString::number(dropped() + over));
        if (!counter.exec())
            return lost(counter.lastError().text());
    }
    if (!db.commit())
        return lost(db.lastError().text());
    if (over > 0) {
        qCWarning(lcRecorder) << "spool full (" << m_maxEvents << "events ): dropped the" << over
                              << "oldest; dropped so far:" << dropped();
    }
    m_count = qMin(m_maxEvents, m_count + qint64(events.size()));
    return true;
}

std::vector<ActivitySpool::Entry> ActivitySpool::front(int count) const
{
    std::vector<Entry> entries;
    QSqlQuery query{QSqlDatabase::database(m_connection, false)};
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT id, kind, log, equipo, usuario, path, version, title, ip, type, start, time "
                                 "FROM events ORDER BY id LIMIT ?"));
    query.addBindValue(count);
    if (!query.exec()) {
        qCWarning(lcRecorder).noquote() << "spool:" << query.lastError().text();
        return entries;
    }
    while (query.next()) {
        Entry entry;
        entry.id = query.value(0).toLongLong();
        ActivityEvent &e = entry.event;
        e.kind = ActivityEvent::Kind(query.value(1).toInt());
        e.log = ActivityEvent::Log(query.value(2).toInt());
        e.equipo = query.value(3).toString();
        e.usuario = query.value(4).toString();
        e.path = query.value(5).toString();
        e.version = query.value(6).toString();
        e.title = query.value(7).toString();
        e.ip = query.value(8).toString();
        e.type = query.value(9).toInt();
        e.start = timeOf(query.value(10));
        e.time = timeOf(query.value(11));
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool ActivitySpool::removeUpTo(qint64 id)
{
    QSqlQuery query{QSqlDatabase::database(m_connection, false)};
    query.prepare(QStringLiteral("DELETE FROM events WHERE id <= ?"));
    query.addBindValue(id);
    if (!query.exec()) {
        qCWarning(lcRecorder).noquote() << "spool:" << query.lastError().text();
        return false;
    }
    m_count = qMax<qint64>(0, m_count - query.numRowsAffected());
    return true;
}

bool ActivitySpool::setAside(qint64 id)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.transaction();
    QSqlQuery copy{db};
    copy.prepare(QStringLiteral("INSERT INTO refused SELECT * FROM events WHERE id = ?"));
    copy.addBindValue(id);
    QSqlQuery remove{db};
    remove.prepare(QStringLiteral("DELETE FROM events WHERE id = ?"));
    remove.addBindValue(id);
    if (!copy.exec() || !remove.exec() || !db.commit()) {
        db.rollback();
        qCWarning(lcRecorder) << "spool: cannot set event" << id << "aside";
        return false;
    }
    m_count = qMax<qint64>(0, m_count - remove.numRowsAffected());
    return true;
}

qint64 ActivitySpool::refused() const
{
    QSqlQuery query{QSqlDatabase::database(m_connection, false)};
    if (query.exec(QStringLiteral("SELECT COUNT(*) FROM refused")) && query.next())
        return query.value(0).toLongLong();
    return 0;
}

void ActivitySpool::releaseMemory()
{
    if (m_open)
        exec(QStringLiteral("PRAGMA shrink_memory"));
}

qint64 ActivitySpool::count() const
{
    return m_count;
}

qint64 ActivitySpool::dropped() const
{
    return state(QStringLiteral("dropped")).toLongLong();
}

QString ActivitySpool::state(const QString &key) const
{
    QSqlQuery query{QSqlDatabase::database(m_connection, false)};
    query.prepare(QStringLiteral("SELECT value FROM state WHERE key = ?"));
    query.addBindValue(key);
    if (query.exec() && query.next())
        return query.value(0).toString();
    return {};
}

bool ActivitySpool::setState(const QString &key, const QString &value)
{
    QSqlQuery query{QSqlDatabase::database(m_connection, false)};
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO state (key, value) VALUES (?, ?)"));
    query.addBindValue(key);
    query.addBindValue(value);
    if (query.exec())
        return true;
    qCWarning(lcRecorder).noquote() << "spool:" << query.lastError().text();
    return false;
}

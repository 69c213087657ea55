/*
 * Writes imported rows and per-source positions into an existing SQLite file. prepare creates the
 * position table when missing, sets up the row batch for the target table, and prepares the
 * position upsert and the session query that later calls reuse. Each batch runs begin, addRow,
 * savePosition and commit; savePosition and commit flush the buffered rows first, so rows and the
 * position covering them land in one transaction. loadPosition prepares its own statement but
 * reads the table prepare creates. workstations and sessionsAfter read lookup rows from the same
 * database.
 */
#include "SqliteImportSink.h"
#include "SqliteRows.h"

#include "db/DbError.h"

#include <sqlite3.h>

namespace {
// A NULL column gives an empty array. The text is fetched before its byte count, so the count is
// that of the UTF-8 text.
QByteArray columnBytes(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return text ? QByteArray(text, sqlite3_column_bytes(statement, column)) : QByteArray();
}
} // namespace

SqliteImportSink::SqliteImportSink(const QString &path)
{
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                     : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError(QStringLiteral("%1: %2").arg(path, message));
    }
    // A database locked by another writer is retried for up to 30 seconds before an error.
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);
    // A negative value is in KiB: 64 MiB of page cache.
    exec("PRAGMA cache_size = -" + QByteArray::number(cacheKiB));
}

SqliteImportSink::~SqliteImportSink()
{
    // Every statement is finalized before sqlite3_close, which cannot close a handle with
    // statements still open.
    m_rows.finalize();
    sqlite3_finalize(m_savePosition);
    sqlite3_finalize(m_sessions);
    if (m_inTransaction)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(m_db);
}

void SqliteImportSink::fail(const QString &what) const
{
    throw DbError(what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db)));
}

void SqliteImportSink::exec(const QByteArray &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
        sqlite3_free(error);
        throw DbError(message);
    }
}

sqlite3_stmt *SqliteImportSink::prepareStatement(const QByteArray &sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sql));
    return statement;
}

void SqliteImportSink::bind(sqlite3_stmt *statement, const DemoValue *values, int count)
{
    if (!SqliteRows::bind(statement, values, count))
        fail(QStringLiteral("bind"));
}

void SqliteImportSink::step(sqlite3_stmt *statement)
{
    if (!SqliteRows::step(statement))
        fail(QString::fromUtf8(sqlite3_sql(statement)));
}

void SqliteImportSink::prepare(const QByteArray &table, const QList<QByteArray> &columns)
{
    exec(QByteArray("CREATE TABLE IF NOT EXISTS ") + positionTable
         + " (source TEXT PRIMARY KEY, inode INTEGER, device INTEGER, byte_offset INTEGER, "
           "line_number INTEGER, head TEXT, pending TEXT, updated TEXT)");
    m_rows.prepare(m_db, table, columns);
    // Re-preparing for another table first releases the earlier statements.
    sqlite3_finalize(m_savePosition);
    m_savePosition = prepareStatement(
        QByteArray("INSERT INTO ") + positionTable
        + " (source, inode, device, byte_offset, line_number, head, pending, updated) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, datetime('now', 'localtime')) ON CONFLICT (source) DO UPDATE SET "
          "inode = excluded.inode, device = excluded.device, byte_offset = excluded.byte_offset, "
          "line_number = excluded.line_number, head = excluded.head, pending = excluded.pending, "
          "updated = excluded.updated");
    sqlite3_finalize(m_sessions);
    m_sessions = prepareStatement("SELECT EQUIPO, TIME_START, USUARIO FROM log_sessions WHERE TIME_START > ? "
                                  "AND EQUIPO IS NOT NULL AND USUARIO IS NOT NULL AND USUARIO <> '' "
                                  "ORDER BY TIME_START");
}

std::optional<ImportPosition> SqliteImportSink::loadPosition(const QByteArray &source)
{
    sqlite3_stmt *statement = prepareStatement(
        QByteArray("SELECT inode, device, byte_offset, line_number, head, pending FROM ") + positionTable
        + " WHERE source = ?");
    // SQLITE_STATIC is enough because source outlives the statement, which is finalized below.
    sqlite3_bind_text(statement, 1, source.constData(), int(source.size()), SQLITE_STATIC);
    std::optional<ImportPosition> position;
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        position.emplace();
        position->source = source;
        position->inode = sqlite3_column_int64(statement, 0);
        position->device = sqlite3_column_int64(statement, 1);
        position->offset = sqlite3_column_int64(statement, 2);
        position->line = sqlite3_column_int64(statement, 3);
        position->head = columnBytes(statement, 4);
        position->pending = columnBytes(statement, 5);
    }
    sqlite3_finalize(statement);
    // The error is checked after finalizing, so the statement is released on every path.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(QStringLiteral("reading the import position"));
    return position;
}

void SqliteImportSink::begin()
{
    // Drops rows left over from a batch that failed before its commit.
    m_rows.discard();
    // IMMEDIATE takes the write lock at the start, so a busy database fails before rows are
    // buffered.
    exec("BEGIN IMMEDIATE");
    m_inTransaction = true;
}

void SqliteImportSink::addRow(const DemoValue *values)
{
    ++m_rowsAdded;
    m_rows.add(values);
}

void SqliteImportSink::savePosition(const ImportPosition &p)
{
    // The seven values fill the seven placeholders in order; updated is computed in the SQL.
    const DemoValue values[] = {DemoValue::utf8(p.source), DemoValue::integer(p.inode),
                                DemoValue::integer(p.device), DemoValue::integer(p.offset),
                                DemoValue::integer(p.line), DemoValue::utf8(p.head),
                                DemoValue::utf8(p.pending)};
    // Buffered rows are written before the position that covers them.
    m_rows.flush();
    bind(m_savePosition, values, int(std::size(values)));
    step(m_savePosition);
}

void SqliteImportSink::commit()
{
    m_rows.flush();
    exec("COMMIT");
    m_inTransaction = false;
}

std::vector<std::pair<QByteArray, QByteArray>> SqliteImportSink::workstations()
{
    sqlite3_stmt *statement = prepareStatement(
        "SELECT trim(ip), host FROM puestos WHERE ip IS NOT NULL AND trim(ip) <> '' AND host IS NOT NULL");
    std::vector<std::pair<QByteArray, QByteArray>> found;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        found.emplace_back(columnBytes(statement, 0), columnBytes(statement, 1));
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("reading the workstations"));
    return found;
}

std::vector<ImportSink::Session> SqliteImportSink::sessionsAfter(const QByteArray &after)
{
    // after stays alive through the loop, so SQLITE_STATIC is enough; the reset below lets the
    // next call bind again.
    sqlite3_bind_text(m_sessions, 1, after.constData(), int(after.size()), SQLITE_STATIC);
    std::vector<Session> found;
    int rc;
    while ((rc = sqlite3_step(m_sessions)) == SQLITE_ROW)
        found.push_back({columnBytes(m_sessions, 0), timeText(columnBytes(m_sessions, 1)), columnBytes(m_sessions, 2)});
    sqlite3_reset(m_sessions);
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("reading the sessions"));
    return found;
}

#include "SqliteDemoSink.h"
#include "SqliteRows.h"

#include "db/DbError.h"

#include <sqlite3.h>

SqliteDemoSink::SqliteDemoSink(const QString &path) : m_path{path}
{
    // No SQLITE_OPEN_CREATE: the database must already be there.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // On failure the handle may still be set, and then its message is more specific than the
        // bare result code; sqlite3_close accepts a null handle.
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                     : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError(QStringLiteral("%1: %2").arg(path, message));
    }
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);
    // Durability comes from the single commit; a crash before it leaves the old database.
    exec("PRAGMA synchronous = OFF");
    exec("PRAGMA temp_store = MEMORY");
    // A negative cache_size is in KiB: 128 * 1024 KiB, i.e. 128 MiB.
    exec("PRAGMA cache_size = -" + QByteArray::number(loadCacheKiB));
}

SqliteDemoSink::~SqliteDemoSink()
{
    // sqlite3_finalize ignores a null statement, so this also holds when no table was started.
    sqlite3_finalize(m_insert);
    if (m_inTransaction)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(m_db);
}

void SqliteDemoSink::fail(const QString &what) const
{
    throw DbError(what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db)));
}

void SqliteDemoSink::exec(const QByteArray &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // sqlite3_exec's own message, if any, must be released with sqlite3_free.
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
        sqlite3_free(error);
        throw DbError(message);
    }
}

sqlite3_stmt *SqliteDemoSink::prepare(const QByteArray &sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sql));
    return statement;
}

void SqliteDemoSink::begin()
{
    // Take the write lock now, so that a busy database fails before any work is done.
    exec("BEGIN IMMEDIATE");
    m_inTransaction = true;
}

void SqliteDemoSink::commit()
{
    exec("COMMIT");
    m_inTransaction = false;
}

QByteArray SqliteDemoSink::insertSql(const QByteArray &table, const QList<QByteArray> &columns)
{
    // For table t and columns a, b this gives INSERT INTO t (a, b) VALUES (?, ?).
    QByteArray sql = "INSERT INTO " + table + " (" + columns.join(", ") + ") VALUES (";
    for (qsizetype i = 0; i < columns.size(); ++i)
        sql += i ? ", ?" : "?";
    return sql + ')';
}

void SqliteDemoSink::bind(sqlite3_stmt *statement, const DemoValue *values, int count)
{
    if (!SqliteRows::bind(statement, values, count))
        fail(QStringLiteral("bind"));
}

void SqliteDemoSink::step(sqlite3_stmt *statement)
{
    if (!SqliteRows::step(statement))
        fail(QString::fromUtf8(sqlite3_sql(statement)));
}

qint64 SqliteDemoSink::insertReturningKey(const QByteArray &table, const QList<QByteArray> &columns,
                                          const DemoValue *values, const QByteArray &)
{
    sqlite3_stmt *statement = prepare(insertSql(table, columns));
    // bind and step throw through fail, so the statement is finalized before rethrowing.
    try {
        bind(statement, values, int(columns.size()));
        step(statement);
    } catch (...) {
        sqlite3_finalize(statement);
        throw;
    }
    sqlite3_finalize(statement);
    // The key is an INTEGER PRIMARY KEY, that is the rowid.
    return sqlite3_last_insert_rowid(m_db);
}

qint64 SqliteDemoSink::count(const QByteArray &sql)
{
    sqlite3_stmt *statement = prepare(sql);
    const int rc = sqlite3_step(statement);
    // The first column of the first row, or 0 when the query returns no row.
    const qint64 value = rc == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(QString::fromUtf8(sql));
    return value;
}

void SqliteDemoSink::startTable(const QByteArray &table, const QList<QByteArray> &columns)
{
    // Restores the previous table's indexes before another table's are dropped.
    endTable();
    sqlite3_stmt *indexes = prepare("SELECT name, sql FROM sqlite_master WHERE type = 'index' "
                                    "AND sql IS NOT NULL AND tbl_name = ? COLLATE NOCASE");
    sqlite3_bind_text(indexes, 1, table.constData(), int(table.size()), SQLITE_STATIC);
    m_droppedIndexes.clear();
    while (sqlite3_step(indexes) == SQLITE_ROW) {
        m_droppedIndexes.emplace_back(
            reinterpret_cast<const char *>(sqlite3_column_text(indexes, 0)),
            reinterpret_cast<const char *>(sqlite3_column_text(indexes, 1)));
    }
    sqlite3_finalize(indexes);
    for (const auto &index : m_droppedIndexes)
        exec("DROP INDEX \"" + QByteArray(index.first).replace('"', "\"\"") + '"');
    m_insert = prepare(insertSql(table, columns));
    m_columnCount = int(columns.size());
}

void SqliteDemoSink::addRow(const DemoValue *values)
{
    bind(m_insert, values, m_columnCount);
    step(m_insert);
}

void SqliteDemoSink::endTable()
{
    sqlite3_finalize(m_insert);
    m_insert = nullptr;
    // Each saved CREATE statement is run again, rebuilding the index from the loaded rows.
    for (const auto &index : m_droppedIndexes)
        exec(index.second);
    m_droppedIndexes.clear();
}

/*
 * Buffers rows for multi-row SQLite inserts. prepare builds two statements for the table: one with
 * a single row of placeholders and one with rowsPerStatement rows. add copies each value and moves
 * its text into one shared buffer. Once rowsPerStatement rows are held, it writes them with the
 * group statement. flush writes any remainder one row at a time, and discard drops what is held.
 */
#include "SqliteRowBatch.h"
#include "SqliteRows.h"

#include "db/DbError.h"

#include <sqlite3.h>

#include <cstring>

namespace {
// For table t, columns a, b and 2 rows: INSERT INTO t (a, b) VALUES (?, ?), (?, ?).
QByteArray insertSql(const QByteArray &table, const QList<QByteArray> &columns, int rows)
{
    QByteArray group = "(";
    for (qsizetype i = 0; i < columns.size(); ++i)
        group += i ? ", ?" : "?";
    group += ')';
    QByteArray sql = "INSERT INTO " + table + " (" + columns.join(", ") + ") VALUES ";
    for (int row = 0; row < rows; ++row) {
        if (row)
            sql += ", ";
        sql += group;
    }
    return sql;
}
} // namespace

SqliteRowBatch::~SqliteRowBatch()
{
    finalize();
}

void SqliteRowBatch::finalize()
{
    discard();
    sqlite3_finalize(m_one);
    sqlite3_finalize(m_group);
    m_one = nullptr;
    m_group = nullptr;
}

void SqliteRowBatch::prepare(sqlite3 *db, const QByteArray &table, const QList<QByteArray> &columns)
{
    finalize();
    m_db = db;
    m_table = table;
    m_columnCount = int(columns.size());
    for (const auto &[statement, rows] : {std::pair{&m_one, 1}, std::pair{&m_group, rowsPerStatement}}) {
        const QByteArray sql = insertSql(table, columns, rows);
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), statement, nullptr) != SQLITE_OK)
            fail();
    }
    // Sized once for a full group, so write never grows m_bound.
    m_values.reserve(std::size_t(m_columnCount) * rowsPerStatement);
    m_offsets.reserve(m_values.capacity());
    m_bound.resize(m_values.capacity());
}

void SqliteRowBatch::add(const DemoValue *values)
{
    for (int i = 0; i < m_columnCount; ++i) {
        DemoValue value = values[i];
        qsizetype offset = -1;
        if (value.kind == DemoValue::Kind::Text && value.text) {
            if (value.size < 0)
                value.size = int(std::strlen(value.text));   // as SQLite reads a negative length
            offset = qsizetype(m_text.size());
            m_text.append(value.text, std::size_t(value.size));
        }
        // Only an offset is kept, because m_text may reallocate as it grows and move earlier text;
        // write rebuilds the pointers.
        value.text = nullptr;
        m_values.push_back(value);
        m_offsets.push_back(offset);
    }
    // With rowsPerStatement rows and 3 columns, the group statement binds 3 × rowsPerStatement
    // parameters in one step.
    if (++m_held == rowsPerStatement) {
        write(m_group, 0, rowsPerStatement);
        discard();
    }
}

void SqliteRowBatch::flush()
{
    for (int row = 0; row < m_held; ++row)
        write(m_one, row, 1);
    discard();
}

void SqliteRowBatch::discard()
{
    m_held = 0;
    m_values.clear();
    m_offsets.clear();
    m_text.clear();   // keeps its room
}

// Binds the held rows first .. first + rows - 1 to the statement's parameters and steps it once.
void SqliteRowBatch::write(sqlite3_stmt *statement, int first, int rows)
{
    const std::size_t from = std::size_t(first) * std::size_t(m_columnCount);
    const std::size_t count = std::size_t(rows) * std::size_t(m_columnCount);
    // Pointers come from the buffer's current address, taken after every append.
    const char *base = m_text.data();
    for (std::size_t i = 0; i < count; ++i) {
        m_bound[i] = m_values[from + i];
        if (m_offsets[from + i] >= 0)
            m_bound[i].text = base + m_offsets[from + i];
    }
    if (!SqliteRows::bind(statement, m_bound.data(), int(count)) || !SqliteRows::step(statement))
        fail();
}

void SqliteRowBatch::fail() const
{
    throw DbError(QStringLiteral("INSERT INTO %1: %2")
                      .arg(QString::fromUtf8(m_table), QString::fromUtf8(sqlite3_errmsg(m_db))));
}

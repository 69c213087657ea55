#pragma once

#include "DemoValue.h"

#include <QByteArray>
#include <QList>

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Rows of one table written through multi-row INSERTs: the rows added are copied aside and
// written rowsPerStatement at a time by one statement, so that what SQLite does once per
// statement (AUTOINCREMENT bookkeeping, trigger frames, opening the table and its indexes)
// is paid once per group rather than once per row. flush() writes the rest in order, one
// row per statement. Rows come out exactly as one INSERT per row would have written them.
class SqliteRowBatch
{
public:
    static constexpr int rowsPerStatement = 64;

    SqliteRowBatch() = default;
    ~SqliteRowBatch();
    SqliteRowBatch(const SqliteRowBatch &) = delete;
    SqliteRowBatch &operator=(const SqliteRowBatch &) = delete;

    // Prepares the inserts into table on db; held rows are dropped. Throws DbError.
    void prepare(sqlite3 *db, const QByteArray &table, const QList<QByteArray> &columns);
    // Copies one row of columns().size() values; writes a group when one is full.
    void add(const DemoValue *values);
    // Writes the rows held. Throws DbError.
    void flush();
    // Drops the rows held (their transaction is rolled back).
    void discard();
    // Drops the rows held and the statements (before the handle is closed).
    void finalize();
    int held() const { return m_held; }

private:
    void write(sqlite3_stmt *statement, int first, int rows);
    [[noreturn]] void fail() const;

    sqlite3 *m_db{nullptr};
    QByteArray m_table;
    sqlite3_stmt *m_one{nullptr};
    sqlite3_stmt *m_group{nullptr};
    int m_columnCount{0};
    int m_held{0};
    std::vector<DemoValue> m_values;     // held rows; text values point nowhere until written
    std::vector<qsizetype> m_offsets;    // of each text value in m_text, -1 for a null pointer
    std::string m_text;                  // the held texts, one after another
    std::vector<DemoValue> m_bound;      // the values of one statement, texts resolved
};

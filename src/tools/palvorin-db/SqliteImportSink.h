#pragma once

#include "ImportSink.h"
#include "SqliteRowBatch.h"

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// Imports into a SQLite file through the C API, as the demo loader does: prepared statements
// straight on the handle (multi-row inserts, see SqliteRowBatch), one write transaction per batch. Unlike the demo load the indexes
// stay (the tables are live), and commits are durable: a batch and its position are on disk
// together, or neither is.
class SqliteImportSink : public ImportSink
{
public:
    explicit SqliteImportSink(const QString &path);
    ~SqliteImportSink() override;
    SqliteImportSink(const SqliteImportSink &) = delete;
    SqliteImportSink &operator=(const SqliteImportSink &) = delete;

    void prepare(const QByteArray &table, const QList<QByteArray> &columns) override;
    std::optional<ImportPosition> loadPosition(const QByteArray &source) override;
    void begin() override;
    void addRow(const DemoValue *values) override;
    void savePosition(const ImportPosition &position) override;
    void commit() override;
    std::vector<std::pair<QByteArray, QByteArray>> workstations() override;
    std::vector<Session> sessionsAfter(const QByteArray &after) override;

private:
    static constexpr int busyTimeoutMs = 30000;
    static constexpr int cacheKiB = 64 * 1024;

    [[noreturn]] void fail(const QString &what) const;
    void exec(const QByteArray &sql);
    sqlite3_stmt *prepareStatement(const QByteArray &sql);
    void bind(sqlite3_stmt *statement, const DemoValue *values, int count);
    void step(sqlite3_stmt *statement);

    sqlite3 *m_db{nullptr};
    SqliteRowBatch m_rows;
    sqlite3_stmt *m_savePosition{nullptr};
    sqlite3_stmt *m_sessions{nullptr};
    bool m_inTransaction{false};
};

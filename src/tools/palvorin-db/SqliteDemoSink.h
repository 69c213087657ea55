#pragma once

#include "DemoSink.h"

#include <QString>

#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Bulk loading into a SQLite file through the C API: one write transaction, prepared
// statements, no fsync until the end, and the log tables' indexes dropped during the load
// and rebuilt in the same transaction (sorting once beats inserting into every index).
class SqliteDemoSink : public DemoSink
{
public:
    explicit SqliteDemoSink(const QString &path);
    ~SqliteDemoSink() override;
    SqliteDemoSink(const SqliteDemoSink &) = delete;
    SqliteDemoSink &operator=(const SqliteDemoSink &) = delete;

    void begin() override;
    void commit() override;
    qint64 insertReturningKey(const QByteArray &table, const QList<QByteArray> &columns,
                              const DemoValue *values, const QByteArray &keyColumn) override;
    qint64 count(const QByteArray &sql) override;
    void startTable(const QByteArray &table, const QList<QByteArray> &columns) override;
    void addRow(const DemoValue *values) override;
    void endTable() override;

private:
    static constexpr int busyTimeoutMs = 10000;
    static constexpr int loadCacheKiB = 128 * 1024;

    [[noreturn]] void fail(const QString &what) const;
    void exec(const QByteArray &sql);
    sqlite3_stmt *prepare(const QByteArray &sql);
    void bind(sqlite3_stmt *statement, const DemoValue *values, int count);
    void step(sqlite3_stmt *statement);
    static QByteArray insertSql(const QByteArray &table, const QList<QByteArray> &columns);

    QString m_path;
    sqlite3 *m_db{nullptr};
    sqlite3_stmt *m_insert{nullptr};
    int m_columnCount{0};
    bool m_inTransaction{false};
    std::vector<std::pair<QByteArray, QByteArray>> m_droppedIndexes; // name, CREATE statement
};

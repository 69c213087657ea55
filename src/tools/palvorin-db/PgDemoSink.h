#pragma once

#include "DemoSink.h"

#include <QList>
#include <QSqlQuery>

#include <utility>
#include <vector>

class DbConnection;

// Bulk loading into PostgreSQL through QtSql, which offers no COPY: rows are gathered
// column by column into array literals and inserted a few thousand at a time with
// "INSERT ... SELECT * FROM unnest(array, array, ...)", which the server parses far faster
// than as many VALUES rows. Values are literals (quotes doubled, backslashes in E'' strings).
// The table's plain indexes are dropped during the load and rebuilt after it, all inside
// the one transaction.
class PgDemoSink : public DemoSink
{
public:
    explicit PgDemoSink(DbConnection &connection);
    ~PgDemoSink() override;
    PgDemoSink(const PgDemoSink &) = delete;
    PgDemoSink &operator=(const PgDemoSink &) = delete;

    void begin() override;
    void commit() override;
    qint64 insertReturningKey(const QByteArray &table, const QList<QByteArray> &columns,
                              const DemoValue *values, const QByteArray &keyColumn) override;
    qint64 count(const QByteArray &sql) override;
    void startTable(const QByteArray &table, const QList<QByteArray> &columns) override;
    void addRow(const DemoValue *values) override;
    void endTable() override;

    // A value as an SQL literal.
    static void appendLiteral(QByteArray &sql, const DemoValue &value);
    // A value as an element of an array literal.
    static void appendElement(QByteArray &array, const DemoValue &value);

private:
    static constexpr int rowsPerStatement = 5000;
    static constexpr qsizetype bytesPerStatement = 4 << 20;

    void flush();
    QSqlQuery exec(const QByteArray &sql);

    DbConnection &m_connection;
    QByteArray m_head;                  // "INSERT INTO t (cols) SELECT * FROM unnest("
    QList<QByteArray> m_arrayTypes;     // "::type[]" per column
    std::vector<QByteArray> m_arrays;   // element lists being gathered, per column
    qsizetype m_pendingBytes{0};
    int m_pendingRows{0};
    bool m_inTransaction{false};
    std::vector<std::pair<QByteArray, QByteArray>> m_droppedIndexes; // name, CREATE statement
};

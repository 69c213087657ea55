#pragma once

#include "ImportSink.h"

#include <QSqlQuery>

#include <vector>

class DbConnection;

// Imports into PostgreSQL through QtSql: rows gathered column by column into array literals
// and inserted a few thousand at a time with "INSERT ... SELECT * FROM unnest(...)", as the
// demo loader does, inside one transaction per batch together with the position.
class PgImportSink : public ImportSink
{
public:
    explicit PgImportSink(DbConnection &connection);
    ~PgImportSink() override;
    PgImportSink(const PgImportSink &) = delete;
    PgImportSink &operator=(const PgImportSink &) = delete;

    void prepare(const QByteArray &table, const QList<QByteArray> &columns) override;
    std::optional<ImportPosition> loadPosition(const QByteArray &source) override;
    void begin() override;
    void addRow(const DemoValue *values) override;
    void savePosition(const ImportPosition &position) override;
    void commit() override;
    std::vector<std::pair<QByteArray, QByteArray>> workstations() override;
    std::vector<Session> sessionsAfter(const QByteArray &after) override;

private:
    static constexpr int rowsPerStatement = 5000;
    static constexpr qsizetype bytesPerStatement = 4 << 20;

    void flush();
    QSqlQuery exec(const QByteArray &sql);
    static QByteArray literal(const QByteArray &text);

    DbConnection &m_connection;
    QByteArray m_head;
    QList<QByteArray> m_arrayTypes;
    std::vector<QByteArray> m_arrays;
    qsizetype m_pendingBytes{0};
    int m_pendingRows{0};
    bool m_inTransaction{false};
};

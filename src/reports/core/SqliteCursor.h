#pragma once

#include "RowCursor.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class ReportResult;

// A report statement read straight from the SQLite connection under a QSqlDatabase: texts
// arrive as the stored UTF-8 bytes and numbers as numbers, with no QVariant and no QString
// per cell (the driver's way costs several times what SQLite itself does per row). Reads
// forward only; the statement is finalised at the end of the rows or on destruction.
class SqliteCursor final : public RowCursor
{
public:
    // Prepares and binds sql (named parameters ":name", names matched without regard to
    // case). Null when the connection's driver gives no SQLite handle. Throws DbError.
    static std::unique_ptr<SqliteCursor> open(const QSqlDatabase &db, const QString &sql, const QVariantMap &params);
    ~SqliteCursor() override;

    QStringList columnNames() const override { return m_names; }
    // Appends up to maxRows rows to rows (whose columns are those of the statement);
    // returns how many. Throws DbError.
    int fetch(ReportResult &rows, int maxRows) override;
    bool atEnd() const override { return m_statement == nullptr; }

private:
    SqliteCursor(sqlite3 *db, sqlite3_stmt *statement);
    void bind(const QVariantMap &params);
    void finish();
    void appendCell(ReportResult &rows, int column) const;

    sqlite3 *m_db{nullptr};
    sqlite3_stmt *m_statement{nullptr};
    QStringList m_names;
};

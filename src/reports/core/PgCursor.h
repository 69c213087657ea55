#pragma once

#include "RowCursor.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>
#include <memory>

struct pg_conn;
struct pg_result;
class ReportResult;

// A report statement read straight from the libpq connection under a QSqlDatabase, one row
// at a time (single-row mode): texts arrive as UTF-8 bytes, numbers and timestamps as their
// text, with no QVariant, QString or QDateTime per cell (the driver's way costs several times
// what the server and libpq do per row). Reads forward only; a statement left unread is
// cancelled, so the connection is free again when the cursor goes.
class PgCursor final : public RowCursor
{
public:
    // Sends sql (named parameters ":name", names matched without regard to case) and waits
    // for its first row. Null when the driver gives no libpq handle or the connection is
    // busy with another statement. Throws DbError.
    static std::unique_ptr<PgCursor> open(const QSqlDatabase &db, const QString &sql, const QVariantMap &params);
    ~PgCursor() override;

    QStringList columnNames() const override { return m_names; }
    // Appends up to maxRows rows to rows (whose columns are those of the statement);
    // returns how many. Throws DbError.
    int fetch(ReportResult &rows, int maxRows) override;
    bool atEnd() const override { return m_done; }

    // The statement with its ":name" placeholders as $1, $2... (quoted text, quoted names,
    // comments and "::" casts left alone) and the names in the order of the numbers.
    static QString positional(const QString &sql, QStringList &names);

private:
    explicit PgCursor(pg_conn *connection) : m_connection{connection} {}
    void next();    // m_row := the next result of the statement
    void finish();  // cancels what is left and reads the connection free
    void appendCell(ReportResult &rows, int column) const;

    pg_conn *m_connection{nullptr};
    pg_result *m_row{nullptr};
    bool m_done{false};
    QStringList m_names;
    std::vector<unsigned> m_types;
};

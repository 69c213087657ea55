#pragma once

#include <QStringList>

class ReportResult;

// A report statement being read forward, whatever reads it (SQLite or libpq directly, or the
// Qt driver). Rows are appended in slices; the statement is released at its end or when the
// cursor goes.
class RowCursor
{
public:
    virtual ~RowCursor() = default;

    virtual QStringList columnNames() const = 0;
    // Appends up to maxRows rows to rows (whose columns are those of the statement);
    // returns how many. Throws DbError.
    virtual int fetch(ReportResult &rows, int maxRows) = 0;
    virtual bool atEnd() const = 0;

protected:
    RowCursor() = default;
    RowCursor(const RowCursor &) = delete;
    RowCursor &operator=(const RowCursor &) = delete;
};

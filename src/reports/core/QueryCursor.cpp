/*
 * Reads a report statement already run through a QSqlQuery: the column names come from its record,
 * and fetch appends one row per next() until the end.
 */
#include "QueryCursor.h"

#include "ReportResult.h"

#include "db/DbConnection.h"
#include "db/DbError.h"

#include <QSqlError>
#include <QSqlRecord>

QueryCursor::QueryCursor(QSqlQuery query)
    : m_query{std::move(query)}
{
    const QSqlRecord record = m_query.record();
    for (int i = 0; i < record.count(); ++i)
        m_names << record.fieldName(i);
}

int QueryCursor::fetch(ReportResult &rows, int maxRows)
{
    int n = 0;
    while (!m_done && n < maxRows) {
        // next() is false both at the end and on failure, and lastError tells them apart. m_done
        // is set first, so later fetches return zero.
        if (!m_query.next()) {
            m_done = true;
            const QSqlError error = m_query.lastError();
            m_query.finish();
            if (error.isValid())
                throw DbError(DbConnection::errorText(error));
            break;
        }
        rows.appendFrom(m_query);
        ++n;
    }
    return n;
}

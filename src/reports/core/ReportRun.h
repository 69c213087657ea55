#pragma once

#include "FilterStore.h"
#include "ReportResult.h"
#include "RowCursor.h"

#include <QDate>
#include <QString>
#include <memory>

class DbConnection;

// One run of a report's statement on the program's connection (Log_Query) and the rows it
// yields. Log reports are read forward in slices (fetch), so the first screen shows at once
// whatever the size of the result; rankings read every group and then build their own rows
// (virtual_table) with the rank POS. No widgets.
class ReportRun
{
public:
    struct Request
    {
        int report{0};
        QDate first;
        QDate last;
        QString order;      // S (a column of the report's rows)
        QString direction;  // " ASC", " DESC" or empty
        FilterClauses clauses;
    };

    explicit ReportRun(DbConnection &connection) : m_connection{connection} {}

    // Runs the statement (throws DbError). A ranking is read whole and built at once.
    void start(const Request &request);
    // Reads up to maxRows more rows of a log report; returns how many. Throws DbError.
    int fetch(int maxRows);
    void fetchAll();
    bool atEnd() const { return !m_cursor; }
    // Drops the rest of a statement still being read (before the connection runs another).
    void abandon();

    const Request &request() const { return m_request; }
    const QString &statement() const { return m_statement; }
    // The rows shown: virtual_table for the rankings, the statement's rows for the others.
    // Each run makes new row objects, so a view or a preview may keep the old ones.
    std::shared_ptr<const ReportResult> rows() const { return ranking() ? m_table : m_log; }
    // Rows of the statement (for a ranking: the number of groups).
    int statementRowCount() const { return m_log->rowCount(); }
    bool ranking() const;

    // Builds the ranking rows from the statement's rows: POS is the rank by the measure
    // (1 for the largest) whatever the direction; then the rows are put in the order S + D.
    static void buildRanking(int report, const ReportResult &log, const QString &direction, const QString &order,
                             ReportResult &table);

private:
    DbConnection &m_connection;
    Request m_request;
    QString m_statement;
    // The statement being read: straight from SQLite or libpq when the connection allows,
    // else through the driver. Null once read to its end.
    std::unique_ptr<RowCursor> m_cursor;
    std::shared_ptr<ReportResult> m_log{std::make_shared<ReportResult>()};
    std::shared_ptr<ReportResult> m_table{std::make_shared<ReportResult>()};
};

/*
 * Runs one report's statement and gathers its rows. start checks the ordering, builds the
 * statement text, opens a cursor and sets the log result's columns from the cursor's column names.
 * Log reports are then read by repeated fetch calls that append to the same log result. The cursor
 * is dropped at its end or on any error, and that is what atEnd reports. Rankings are read whole
 * inside start and turned into a separate table carrying a rank per row.
 */
#include "ReportRun.h"

#include "PgCursor.h"
#include "QueryCursor.h"
#include "ReportCatalog.h"
#include "ReportStatements.h"
#include "SqliteCursor.h"

#include "db/DbConnection.h"
#include "db/DbError.h"

bool ReportRun::ranking() const
{
    return ReportCatalog::isRanking(m_request.report);
}

void ReportRun::abandon()
{
    m_cursor.reset();
}

void ReportRun::start(const Request &request)
{
    // Drops the previous cursor before anything else. New result objects are made so that holders
    // of the old rows keep them; a throw below leaves these empty results and no cursor.
    abandon();
    m_request = request;
    m_log = std::make_shared<ReportResult>();
    m_table = std::make_shared<ReportResult>();
    const QString direction = request.direction.trimmed().toUpper();
    if (!direction.isEmpty() && direction != QLatin1String("ASC") && direction != QLatin1String("DESC"))
        throw DbError(QStringLiteral("Unknown order direction \"%1\"").arg(request.direction));
    // Direction is stored with a leading space so it can be appended straight after the column in
    // ORDER BY: " desc " becomes " DESC".
    m_request.direction = direction.isEmpty() ? QString() : QLatin1Char(' ') + direction;
    // The order column is placed verbatim into the statement text, so it must be one of the
    // report's listed columns.
    if (!ReportStatements::isOrderColumn(request.report, request.order))
        throw DbError(QStringLiteral("Report %1 cannot be ordered by \"%2\"").arg(request.report).arg(request.order));

    const SqlDialect &dialect = m_connection.dialect();
    m_statement = ReportStatements::build(request.report, dialect, request.order.trimmed(), m_request.direction,
                                          request.clauses);
    const QVariantMap params{{QStringLiteral("p1"), dialect.periodStart(request.first)},
                             {QStringLiteral("p2"), dialect.periodEnd(request.last)}};
    // Other backends, or a direct open that returns no cursor, fall back to a cursor over the
    // driver's query.
    if (m_connection.params().backend == DbBackend::SQLite)
        m_cursor = SqliteCursor::open(m_connection.database(), m_statement, params);
    else if (m_connection.params().backend == DbBackend::PostgreSQL)
        m_cursor = PgCursor::open(m_connection.database(), m_statement, params);
    if (!m_cursor)
        m_cursor = std::make_unique<QueryCursor>(m_connection.run(m_statement, params));
    m_log->setColumns(m_cursor->columnNames());
    // A statement with no rows leaves no cursor, so atEnd is true at once.
    if (m_cursor->atEnd())
        m_cursor.reset();
    if (ranking()) {
        fetchAll();
        buildRanking(request.report, *m_log, m_request.direction, request.order, *m_table);
    }
}

int ReportRun::fetch(int maxRows)
{
    if (!m_cursor)
        return 0;
    try {
        const int n = m_cursor->fetch(*m_log, maxRows);
        if (m_cursor->atEnd())
            m_cursor.reset();
        return n;
    } catch (...) {
        m_cursor.reset();
        throw;
    }
}

void ReportRun::fetchAll()
{
    while (!atEnd())
        fetch(4096);
}

void ReportRun::buildRanking(int report, const ReportResult &log, const QString &direction, const QString &order,
                             ReportResult &table)
{
    using Kind = ReportResult::Kind;
    table.clear();
    const int n = log.rowCount();
    const bool descending = direction.trimmed().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    // Ranking statements order rows by the measure in the requested direction. Descending puts the
    // largest first, giving POS row+1; ascending puts it last, giving n-row. Example: n=3
    // ascending gives ranks 3, 2, 1.
    const auto pos = [&](int row) { return descending ? row + 1 : n - row; };
    const ReportCatalog::Ranking ranking = ReportCatalog::report(report).ranking;
    if (ranking == ReportCatalog::Ranking::Visits) {
        table.addColumn(QStringLiteral("POS"), Kind::Integer);
        table.addColumn(QStringLiteral("VISITAS"), Kind::Integer);
        table.addColumn(QStringLiteral("DOMINIO"), Kind::Text);
        const int visits = log.columnIndex(QStringLiteral("VISITAS"));
        const int domain = log.columnIndex(QStringLiteral("DOMINIO"));
        for (int r = 0; r < n; ++r)
            table.appendRow({pos(r), log.integer(r, visits), log.text(r, domain)});
    } else if (ranking == ReportCatalog::Ranking::Time) {
        table.addColumn(QStringLiteral("POS"), Kind::Integer);
        table.addColumn(QStringLiteral("NOMBRE"), Kind::Text);
        table.addColumn(QStringLiteral("SEGUNDOS"), Kind::Integer);
        table.addColumn(QStringLiteral("TIEMPO"), Kind::Text);
        const int name = log.columnIndex(QStringLiteral("VERSION"));
        const int seconds = log.columnIndex(QStringLiteral("SEGUNDOS"));
        for (int r = 0; r < n; ++r) {
            const qint64 s = log.integer(r, seconds);
            // A null SEGUNDOS stays null, but its TIEMPO text is the duration of 0.
            table.appendRow({pos(r), log.text(r, name), s == ReportResult::Null ? QVariant() : QVariant(s),
                             ReportCatalog::durationText(s == ReportResult::Null ? 0 : s)});
        }
    } else if (ranking == ReportCatalog::Ranking::Sheets) {
        table.addColumn(QStringLiteral("POS"), Kind::Integer);
        table.addColumn(QStringLiteral("NOMBRE"), Kind::Text);
        table.addColumn(QStringLiteral("HOJAS"), Kind::Integer);
        const int printer = log.columnIndex(QStringLiteral("PRINTER"));
        const int sheets = log.columnIndex(QStringLiteral("HOJAS"));
        for (int r = 0; r < n; ++r) {
            const qint64 h = log.integer(r, sheets);
            table.appendRow({pos(r), log.text(r, printer), h == ReportResult::Null ? QVariant() : QVariant(h)});
        }
    }
    // The requested order names a column of the built table (POS, NOMBRE, ...), and the in-memory
    // sort is stable.
    const int key = table.columnIndex(order);
    if (key >= 0)
        table.sortBy(key, descending);
}

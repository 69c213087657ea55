/*
 * Builds the SQL text for each report number. The SqlDialect supplies the period filter, the
 * duration expression and suffix tests. The order column and direction are appended verbatim, so
 * ReportRun::start first checks them against orderColumns. Filter clauses are appended as given,
 * after the period filter. Ranking statements group rows and order them by their measure instead
 * of by the requested column, because the requested ordering is applied in memory after ranks are
 * assigned.
 */
#include "ReportStatements.h"

#include "ReportCatalog.h"

#include "db/SqlDialect.h"

namespace {

const char *const downloadExtensions[] = {".exe", ".zip", ".rar", ".mp3", ".avi", ".mpeg"};

} // namespace

// Produces " AND (" + test1 + " OR " + test2 + ... + ")" over the six URL suffixes.
QString ReportStatements::downloadClause(const SqlDialect &dialect)
{
    QString text;
    int i = 0;
    for (const char *e : downloadExtensions) {
        text += (i++ == 0 ? QStringLiteral(" AND (") : QStringLiteral(" OR "))
            + dialect.endsWith(QStringLiteral("URL"), QLatin1String(e));
    }
    return text + QLatin1Char(')');
}

// Reports 0, 4, 7 and 9 list the columns of the in-memory ranking table; the others list the
// statement's column aliases. An unknown report gets an empty list, so any ordering of it is
// refused.
QStringList ReportStatements::orderColumns(int report)
{
    switch (report) {
    case 0:
        return {QStringLiteral("POS"), QStringLiteral("VISITAS"), QStringLiteral("DOMINIO")};
    case 4:
    case 7:
        return {QStringLiteral("POS"), QStringLiteral("NOMBRE"), QStringLiteral("SEGUNDOS"), QStringLiteral("TIEMPO")};
    case 9:
        return {QStringLiteral("POS"), QStringLiteral("NOMBRE"), QStringLiteral("HOJAS")};
    case 1:
    case 2:
        return {QStringLiteral("USUARIO"), QStringLiteral("EQUIPO"), QStringLiteral("FECHA"), QStringLiteral("HORA"),
                QStringLiteral("DOMINIO"), QStringLiteral("URL")};
    case 3:
        return {QStringLiteral("USUARIO"), QStringLiteral("EQUIPO"), QStringLiteral("FECHA"), QStringLiteral("HORA"),
                QStringLiteral("DOMINIO"), QStringLiteral("URL"), QStringLiteral("ESTADO")};
    case 5:
    case 6:
        return {QStringLiteral("USUARIO"), QStringLiteral("EQUIPO"), QStringLiteral("PATH"), QStringLiteral("VERSION"),
                QStringLiteral("FECHA"), QStringLiteral("TIME_START"), QStringLiteral("TIME_END"),
                QStringLiteral("SEGUNDOS")};
    case 8:
        return {QStringLiteral("USUARIO"), QStringLiteral("EQUIPO"), QStringLiteral("PATH"), QStringLiteral("VERSION"),
                QStringLiteral("TITLE"), QStringLiteral("FECHA"), QStringLiteral("TIME_START"),
                QStringLiteral("TIME_END"), QStringLiteral("SEGUNDOS")};
    case 10:
    case 11:
        return {QStringLiteral("USUARIO"), QStringLiteral("EQUIPO"), QStringLiteral("PRINTER"), QStringLiteral("FECHA"),
                QStringLiteral("TIME_START"), QStringLiteral("DOCUMENTO"), QStringLiteral("COPIES"),
                QStringLiteral("PAGES"), QStringLiteral("HOJAS")};
    case 12:
        return {QStringLiteral("USUARIO"), QStringLiteral("EQUIPO"), QStringLiteral("SEGUNDOS"), QStringLiteral("FECHA"),
                QStringLiteral("TIME_START"), QStringLiteral("TIME_END")};
    case 13:
    case 14:
        return {QStringLiteral("USUARIO"), QStringLiteral("EQUIPO"), QStringLiteral("FECHA"), QStringLiteral("TIME_START"),
                QStringLiteral("TIME_END")};
    case 15:
        return {QStringLiteral("EQUIPO"), QStringLiteral("IP"), QStringLiteral("TYPE"), QStringLiteral("TIME"),
                QStringLiteral("FECHA")};
    default:
        return {};
    }
}

bool ReportStatements::isOrderColumn(int report, const QString &column)
{
    return orderColumns(report).contains(column.trimmed(), Qt::CaseInsensitive);
}

QString ReportStatements::build(int report, const SqlDialect &d, const QString &order, const QString &direction,
                                const FilterClauses &f)
{
    // All three filter clauses are appended together, after the period filter and before any
    // report-specific condition.
    const QString filters = f.users + f.computers + f.element;
    const QString orderBy = QStringLiteral(" ORDER BY ") + order + direction;
    const QString seconds = d.secondsBetween(QStringLiteral("TIME_START"), QStringLiteral("TIME_END"));
    const auto period = [&d](const char *column) { return d.periodFilter(QLatin1String(column)); };

    switch (report) {
    // The constant empty USUARIO column keeps a user column in the rows, and only ESTADO = 0
    // visits are counted.
    case 0:
        return QStringLiteral("SELECT '' AS USUARIO, COUNT(ID) AS VISITAS, DOMINIO FROM LOG_HTTP WHERE ")
            + period("DATE") + filters + QStringLiteral(" AND ESTADO = 0 GROUP BY DOMINIO ORDER BY VISITAS")
            + direction;
    case 1:
    case 2:
    // Report 1 keeps ESTADO 0, report 2 ESTADO 1, and report 3 the URLs ending in a download
    // suffix, adding ESTADO as a column.
    case 3: {
        QString x;
        if (report == 1)
            x = QStringLiteral(" AND ESTADO = 0 ");
        else if (report == 2)
            x = QStringLiteral(" AND ESTADO = 1 ");
        else
            x = downloadClause(d);
        // DATE is selected twice, as FECHA and as HORA; both names are timestamp columns in
        // ReportResult, shown as date and as time.
        return QStringLiteral("SELECT log_http.USUARIO, log_http.EQUIPO, log_http.DATE AS FECHA, log_http.DATE AS HORA, "
                              "log_http.DOMINIO, log_http.URL")
            + (report == 3 ? QStringLiteral(", log_http.ESTADO") : QString()) + QStringLiteral(" FROM LOG_HTTP WHERE ")
            + period("DATE") + filters + x + orderBy;
    }
    case 4:
        // Only rows with a TIME_END are summed, so runs still open have no duration.
        return QStringLiteral("SELECT log_apps.VERSION, SUM(") + seconds
            + QStringLiteral(") AS SEGUNDOS FROM log_apps WHERE log_apps.ALLOWED = 1 AND TIME_END IS NOT NULL AND ")
            + period("TIME_START") + filters + QStringLiteral(" GROUP BY VERSION ORDER BY SEGUNDOS") + direction;
    case 5:
    case 6:
        // Report 5 keeps ALLOWED = 1 and report 6 ALLOWED = 0.
        return QStringLiteral("SELECT USUARIO, EQUIPO, PATH, VERSION, TIME_START AS FECHA, TIME_START, TIME_END, ")
            + seconds + QStringLiteral(" AS SEGUNDOS FROM log_apps WHERE log_apps.ALLOWED = ")
            + (report == 5 ? QLatin1Char('1') : QLatin1Char('0')) + QStringLiteral(" AND TIME_END IS NOT NULL AND ")
            + period("TIME_START") + filters + orderBy;
    case 7:
        return QStringLiteral("SELECT log_windows.VERSION, SUM(") + seconds
            + QStringLiteral(") AS SEGUNDOS FROM log_windows WHERE TIME_END IS NOT NULL AND ") + period("TIME_START")
            + filters + QStringLiteral(" GROUP BY VERSION ORDER BY SEGUNDOS") + direction;
    case 8:
        return QStringLiteral("SELECT USUARIO, EQUIPO, PATH, VERSION, TITLE, TIME_START AS FECHA, TIME_START, TIME_END, ")
            + seconds + QStringLiteral(" AS SEGUNDOS FROM log_windows WHERE TIME_END IS NOT NULL AND ")
            + period("TIME_START") + filters + orderBy;
    case 9:
        // Sheets are copies times pages, summed per printer.
        return QStringLiteral("SELECT PRINTER, SUM(LOG_PRINTERS.COPIES * LOG_PRINTERS.PAGES) AS HOJAS FROM LOG_PRINTERS "
                              "WHERE ")
            + period("DATE") + filters + QStringLiteral(" GROUP BY PRINTER ORDER BY HOJAS") + direction;
    case 10:
    case 11:
        // Here the ALLOWED condition follows the filters: report 10 keeps 1 and report 11 keeps 0.
        return QStringLiteral("SELECT USUARIO, EQUIPO, PRINTER, DATE AS FECHA, DATE AS TIME_START, DOCUMENTO, COPIES, "
                              "PAGES, (LOG_PRINTERS.COPIES * LOG_PRINTERS.PAGES) AS HOJAS FROM LOG_PRINTERS WHERE ")
            + period("DATE") + filters + QStringLiteral(" AND LOG_PRINTERS.ALLOWED = ")
            + (report == 10 ? QLatin1Char('1') : QLatin1Char('0')) + orderBy;
    case 12:
        // Session reports 12 to 15 add no filter clauses.
        return QStringLiteral("SELECT USUARIO, EQUIPO, ") + seconds
            + QStringLiteral(" AS SEGUNDOS, TIME_START AS FECHA, TIME_START, TIME_END FROM log_sessions "
                             "WHERE TIME_END IS NOT NULL AND ")
            + period("TIME_START") + orderBy;
    case 13:
    case 14:
        // Reports 13 and 14 build the same statement.
        return QStringLiteral("SELECT USUARIO, EQUIPO, TIME_START AS FECHA, TIME_START, TIME_END FROM log_sessions "
                              "WHERE TIME_END IS NOT NULL AND ")
            + period("TIME_START") + orderBy;
    case 15:
        return QStringLiteral("SELECT EQUIPO, IP, TYPE, TIME, TIME AS FECHA FROM log_service WHERE ") + period("TIME")
            + orderBy;
    default:
        return {};
    }
}

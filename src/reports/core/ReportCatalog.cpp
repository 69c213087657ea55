/*
 * Holds the fixed table of the sixteen reports: log table, filter kind, row kind, template, grid
 * columns, order items, defaults and cell rule. table builds each entry through make from
 * positional arguments, with c and o wrapping the literal keys. complete then derives the family
 * root, the ranking kind and measure, and whether the last column varies within a column set.
 * report builds and completes the table once, on its first call, and every later call reads that
 * static copy. durationText formats seconds for the Duration cell rule.
 */
#include "ReportCatalog.h"

#include <array>

namespace ReportCatalog {

namespace {

using Cols = std::vector<GridColumn>;
using Items = std::vector<OrderItem>;

// Wraps Latin-1 literals into a grid column: language key of the title, width in pixels, field of
// the result rows.
GridColumn c(const char *key, int width, const char *field)
{
    return {QLatin1String(key), width, QLatin1String(field)};
}

OrderItem o(const char *key, const char *column)
{
    return {QLatin1String(key), QLatin1String(column)};
}

Cols webLogColumns()
{
    return {c("m_USUARIO", 75, "USUARIO"), c("m_EQUIPO", 75, "EQUIPO"), c("m_DIRECCIONDOMINIO", 100, "DOMINIO"),
            c("m_DIRECCIONRUTA", 150, "URL"), c("m_FECHA", 75, "FECHA"), c("m_HORA", 75, "HORA")};
}

Items webLogItems()
{
    return {o("USUARIO", "USUARIO"), o("EQUIPO", "EQUIPO"), o("direcciondominio", "dominio"),
            o("direccionruta", "URL"), o("FECHA", "FECHA"), o("HORA", "HORA")};
}

Cols appLogColumns()
{
    return {c("m_USUARIO", 75, "USUARIO"), c("m_EQUIPO", 75, "EQUIPO"), c("m_NOMBRE", 125, "VERSION"),
            c("m_RUTA", 175, "PATH"), c("m_FECHA", 75, "FECHA"), c("m_HORAINICIO", 75, "TIME_START"),
            c("m_HORAFIN", 75, "TIME_END"), c("m_TIEMPO", 75, "SEGUNDOS")};
}

Items appLogItems()
{
    return {o("USUARIO", "USUARIO"), o("EQUIPO", "EQUIPO"), o("NOMBRE", "VERSION"), o("RUTA", "PATH"),
            o("FECHA", "FECHA"), o("HORAINICIO", "TIME_START"), o("HORAFIN", "TIME_END"), o("TIEMPO", "SEGUNDOS")};
}

Cols printLogColumns()
{
    return {c("m_USUARIO", 75, "USUARIO"), c("m_EQUIPO", 75, "EQUIPO"), c("m_IMPRESORA", 125, "PRINTER"),
            c("m_TRABAJO", 175, "DOCUMENTO"), c("m_PAGINAS", 75, "PAGES"), c("m_COPIA", 75, "COPIES"),
            c("m_HOJAS", 75, "HOJAS"), c("m_FECHA", 75, "FECHA"), c("m_HORA", 75, "TIME_START")};
}

Items printLogItems()
{
    return {o("USUARIO", "USUARIO"), o("EQUIPO", "EQUIPO"), o("IMPRESORA", "PRINTER"), o("DOCUMENTO", "DOCUMENTO"),
            o("PAGINAS", "PAGES"), o("COPIA", "COPIES"), o("HOJAS", "HOJAS"), o("FECHA", "FECHA"),
            o("HORA", "TIME_START")};
}

Cols sessionColumns(bool start)
{
    return {c("m_USUARIO", 100, "USUARIO"), c("m_EQUIPO", 75, "EQUIPO"), c("m_FECHA", 75, "FECHA"),
            start ? c("m_HORAINICIO", 75, "TIME_START") : c("m_HORAFIN", 75, "TIME_END")};
}

Items sessionItems(bool start)
{
    return {o("USUARIO", "USUARIO"), o("EQUIPO", "EQUIPO"), o("FECHA", "FECHA"),
            start ? o("HORAINICIO", "TIME_START") : o("HORAFIN", "TIME_END")};
}

// titleKey, rule and ruleColumn default to no title key, no rule and no column, which is what most
// log reports pass.
Report make(int number, const char *key, int parent, const char *table, int kind, Rows rows, const char *tmpl,
            int set, Cols cols, Items items, int defItem, const char *defDir, const char *defOrder,
            const char *titleKey = "", CellRule rule = CellRule::None, int ruleColumn = -1)
{
    Report r;
    r.number = number;
    r.key = QLatin1String(key);
    r.parent = parent;
    r.logTable = QLatin1String(table);
    r.filterKind = kind;
    r.rows = rows;
    r.templateFile = QLatin1String(tmpl);
    r.columnSet = set;
    r.columns = std::move(cols);
    r.orderItems = std::move(items);
    r.defaultItem = defItem;
    r.defaultDirection = QLatin1String(defDir);
    r.defaultOrder = QLatin1String(defOrder);
    r.titleKey = QLatin1String(titleKey);
    r.rule = rule;
    r.ruleColumn = ruleColumn;
    return r;
}

// The facts that follow from the table above: families, rankings, shared column sets.
void complete(std::array<Report, ReportCount> &reports)
{
    for (Report &r : reports) {
        // Takes the direct parent only, one level deep: report 5, parent 4, has familyTop 4, while
        // top-level report 4 is its own root.
        r.familyTop = r.parent < 0 ? r.number : r.parent;
        if (r.rows != Rows::Ranking)
            continue;
        // The ranking kind follows the log table. LOG_HTTP counts visits and LOG_PRINTERS counts
        // sheets. Every other table, here LOG_APPS and LOG_WINDOWS, counts seconds, shown in the
        // TIEMPO column.
        if (r.logTable == QLatin1String("LOG_HTTP")) {
            r.ranking = Ranking::Visits;
            r.rankingMeasure = QStringLiteral("VISITAS");
        } else if (r.logTable == QLatin1String("LOG_PRINTERS")) {
            r.ranking = Ranking::Sheets;
            r.rankingMeasure = QStringLiteral("HOJAS");
        } else {
            r.ranking = Ranking::Time;
            r.rankingMeasure = QStringLiteral("SEGUNDOS");
            r.measureShownAs = QStringLiteral("TIEMPO");
        }
    }
    // A report is marked when another report of its column set ends in a different field. Reports
    // 13 and 14 share set 13 but end in TIME_START and TIME_END, so both are marked, while 1 and 2
    // end alike and are not. back() relies on every report having at least one column.
    for (Report &r : reports) {
        for (const Report &other : reports) {
            if (other.number != r.number && other.columnSet == r.columnSet
                && other.columns.back().field != r.columns.back().field)
                r.lastColumnVaries = true;
        }
    }
}

std::array<Report, ReportCount> table()
{
    const Items rankingTime{o("NOMBRE", "NOMBRE"), o("TIEMPO", "SEGUNDOS")};
    // Set 3 is the web log columns plus ESTADO at position 6, the column report 3's State rule
    // reads.
    const Cols set3 = [] {
        Cols cols = webLogColumns();
        cols.push_back(c("m_ESTADO", 75, "ESTADO"));
        return cols;
    }();
    // defaultItem indexes orderItems: report 1's item 4 is FECHA, matching its defaultOrder.
    // ruleColumn is a grid position: 7 is SEGUNDOS in report 5, 8 in report 8, 5 in report 12, and
    // 1 is TYPE in report 15.
    return {{
        make(0, "explorar", -1, "LOG_HTTP", 0, Rows::Ranking, "url_00.rtm", 0,
             {c("m_RANKING", 75, "POS"), c("m_visitas", 90, "VISITAS"), c("m_DIRECCIONDOMINIO", 300, "DOMINIO")},
             {o("VISITAS", "visitas"), o("DOMINIO", "dominio")}, 0, " DESC", "VISITAS", "sitios"),
        make(1, "visitados", 0, "LOG_HTTP", 0, Rows::Log, "url_01.rtm", 1, webLogColumns(), webLogItems(), 4,
             " ASC", "FECHA"),
        make(2, "bloqueados", 0, "LOG_HTTP", 0, Rows::Log, "url_02.rtm", 1, webLogColumns(), webLogItems(), 4,
             " ASC", "FECHA"),
        make(3, "descargas", 0, "LOG_HTTP", 0, Rows::LogCopiedForPrint, "url_03.rtm", 3, set3, webLogItems(), 4,
             " ASC", "FECHA", "", CellRule::State, 6),
        make(4, "aplicaciones", -1, "LOG_APPS", 1, Rows::Ranking, "apps_00.rtm", 4,
             {c("m_RANKING", 75, "POS"), c("m_NOMBRE", 250, "NOMBRE"), c("m_TIEMPO", 75, "TIEMPO")}, rankingTime, 1,
             " DESC", "SEGUNDOS", "aplicaciones"),
        make(5, "aplicacionesu", 4, "LOG_APPS", 1, Rows::Log, "apps_01.rtm", 5, appLogColumns(), appLogItems(), 4,
             " ASC", "FECHA", "", CellRule::Duration, 7),
        make(6, "aplicacionesb", 4, "LOG_APPS", 1, Rows::Log, "apps_02.rtm", 5, appLogColumns(), appLogItems(), 4,
             " ASC", "FECHA", "", CellRule::Duration, 7),
        make(7, "ventanasi", -1, "LOG_WINDOWS", 2, Rows::Ranking, "windows_00.rtm", 7,
             {c("m_RANKING", 75, "POS"), c("m_NOMBRE", 150, "NOMBRE"), c("m_TIEMPO", 75, "TIEMPO")}, rankingTime, 1,
             " DESC", "SEGUNDOS", "ventanas"),
        make(8, "ventanasu", 7, "LOG_WINDOWS", 2, Rows::Log, "windows_01.rtm", 8,
             {c("m_USUARIO", 75, "USUARIO"), c("m_EQUIPO", 75, "EQUIPO"), c("m_NOMBRE", 125, "VERSION"),
              c("m_TITULO", 175, "TITLE"), c("m_RUTA", 175, "PATH"), c("m_FECHA", 75, "FECHA"),
              c("m_HORAINICIO", 75, "TIME_START"), c("m_HORAFIN", 75, "TIME_END"), c("m_TIEMPO", 75, "SEGUNDOS")},
             {o("USUARIO", "USUARIO"), o("EQUIPO", "EQUIPO"), o("NOMBRE", "VERSION"), o("TITULO", "TITLE"),
              o("RUTA", "PATH"), o("FECHA", "FECHA"), o("HORAINICIO", "TIME_START"), o("HORAFIN", "TIME_END"),
              o("TIEMPO", "SEGUNDOS")},
             5, " ASC", "FECHA", "", CellRule::Duration, 8),
        make(9, "impresiones", -1, "LOG_PRINTERS", 3, Rows::Ranking, "printers_00.rtm", 9,
             {c("m_RANKING", 75, "POS"), c("m_NIMPRESORA", 150, "NOMBRE"), c("m_HOJAS", 75, "HOJAS")},
             {o("NOMBRE", "NOMBRE"), o("PAGINAS", "HOJAS")}, 1, " DESC", "HOJAS", "impresoras"),
        make(10, "impresionesr", 9, "LOG_PRINTERS", 3, Rows::Log, "printers_01.rtm", 10, printLogColumns(),
             printLogItems(), 7, " ASC", "FECHA"),
        make(11, "impresionesb", 9, "LOG_PRINTERS", 3, Rows::Log, "printers_02.rtm", 10, printLogColumns(),
             printLogItems(), 7, " ASC", "FECHA"),
        make(12, "sistema", -1, "log_sessions", NoFilterKind, Rows::Log, "system_00.rtm", 12,
             {c("m_USUARIO", 100, "USUARIO"), c("m_EQUIPO", 75, "EQUIPO"), c("m_FECHA", 75, "FECHA"),
              c("m_HORAINICIO", 75, "TIME_START"), c("m_HORAFIN", 75, "TIME_END"), c("m_TIEMPO", 75, "SEGUNDOS")},
             {o("USUARIO", "USUARIO"), o("EQUIPO", "EQUIPO"), o("FECHA", "FECHA"), o("HORAINICIO", "TIME_START"),
              o("HORAFIN", "TIME_END"), o("TIEMPO", "SEGUNDOS")},
             2, " ASC", "FECHA", "sesiones", CellRule::Duration, 5),
        make(13, "iniciosesion", 12, "log_sessions", NoFilterKind, Rows::Log, "system_01.rtm", 13,
             sessionColumns(true), sessionItems(true), 2, " ASC", "FECHA"),
        make(14, "finsesion", 12, "log_sessions", NoFilterKind, Rows::Log, "system_02.rtm", 13,
             sessionColumns(false), sessionItems(false), 2, " ASC", "FECHA"),
        make(15, "servicio", 12, "log_service", NoFilterKind, Rows::LogCopiedForPrint, "system_03.rtm", 15,
             {c("m_EQUIPO", 100, "EQUIPO"), c("m_EVENTO", 150, "TYPE"), c("m_FECHA", 75, "FECHA"),
              c("m_HORA", 75, "TIME")},
             {o("EQUIPO", "EQUIPO"), o("EVENTO", "TYPE"), o("FECHA", "FECHA"), o("HORA", "TIME")}, 2, " ASC", "FECHA",
             "", CellRule::Event, 1),
    }};
}

} // namespace

const Report &report(int number)
{
    // A function-local static, so the table is built and completed once, on first use, with C++
    // guaranteeing a single initialisation even across threads.
    static const std::array<Report, ReportCount> reports = [] {
        std::array<Report, ReportCount> all = table();
        complete(all);
        return all;
    }();
    // at throws std::out_of_range for a number outside 0..15.
    return reports.at(std::size_t(number));
}

bool isRanking(int number)
{
    // The range check comes first, so out-of-range numbers give false instead of throwing from
    // report.
    return number >= 0 && number < ReportCount && report(number).ranking != Ranking::None;
}

QString rankingMeasure(int number)
{
    // Out of range gives an empty string rather than a throw.
    return number >= 0 && number < ReportCount ? report(number).rankingMeasure : QString();
}

QString durationText(qint64 seconds)
{
    // Negative durations show as "00:00:00".
    if (seconds < 0)
        seconds = 0;
    // Hours are not capped: 360000 seconds gives "100:00:00".
    const qint64 hours = seconds / 3600;
    const int minutes = int((seconds / 60) % 60);
    const int secs = int(seconds % 60);
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(secs, 2, 10, QLatin1Char('0'));
}

} // namespace ReportCatalog

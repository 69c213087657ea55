/*
 * Reads and writes the report filters of four log kinds. Each kind has element, user and computer
 * lists, stored as rows of FILTERS, and an on/off switch and a mode per category, stored as
 * columns of opciones. The kind table maps a kind number to its log table, its columns and the
 * word that names its opciones columns. The filter dialog gets its lists from entries() and
 * available(). A report run takes its SQL conditions from buildClauses(), which combines
 * readSettings(), entries() and clause(), and save() replaces one kind's lists and switches inside
 * a transaction.
 */
#include "FilterStore.h"

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbQuery.h"
#include "db/SqlDialect.h"

#include <array>

namespace {

const std::array<FilterStore::Kind, FilterStore::KindCount> &kinds()
{
    // Built on first call; the fields follow Kind's order: log table, log column, FILTERS column,
    // column word, date column and title key. Kind 1, for instance, is LOG_APPS, whose VERSION
    // values are listed in FILTERS.APP.
    static const std::array<FilterStore::Kind, FilterStore::KindCount> list{{
        {QStringLiteral("LOG_HTTP"), QStringLiteral("DOMINIO"), QStringLiteral("HTTP"), QStringLiteral("http"),
         QStringLiteral("DATE"), QStringLiteral("DOMINIOURL")},
        {QStringLiteral("LOG_APPS"), QStringLiteral("VERSION"), QStringLiteral("APP"), QStringLiteral("apps"),
         QStringLiteral("TIME_START"), QStringLiteral("aplicaciones")},
        {QStringLiteral("LOG_WINDOWS"), QStringLiteral("VERSION"), QStringLiteral("WINDOW"), QStringLiteral("windows"),
         QStringLiteral("TIME_START"), QStringLiteral("ventanasi")},
        {QStringLiteral("LOG_PRINTERS"), QStringLiteral("PRINTER"), QStringLiteral("PRINTER"),
         QStringLiteral("printers"), QStringLiteral("DATE"), QStringLiteral("impresiones")},
    }};
    return list;
}

// Indexed by Category, so the element columns carry no suffix.
const char *const categorySuffix[3] = {"", "_users", "_equipos"};

} // namespace

const FilterStore::Kind &FilterStore::kind(int k)
{
    // at() throws std::out_of_range for k outside 0..3.
    return kinds().at(std::size_t(k));
}

QString FilterStore::switchColumn(int k, int category)
{
    // For k = 0 and Computers this gives activate_filter_http_equipos.
    return QStringLiteral("activate_filter_") + kind(k).word + QLatin1String(categorySuffix[category]);
}

QString FilterStore::modeColumn(int k, int category)
{
    // For k = 1 and Element this gives type_filter_apps.
    return QStringLiteral("type_filter_") + kind(k).word + QLatin1String(categorySuffix[category]);
}

QString FilterStore::categoryColumn(int k, int category) const
{
    // WINDOW is a reserved word in some backends: the FILTERS value columns are always quoted.
    const QString name = category == Element ? kind(k).filterColumn
                         : category == Users ? QStringLiteral("USUARIO")
                                             : QStringLiteral("EQUIPO");
    return m_connection.dialect().quoteIdentifier(name);
}

TFilterSettings FilterStore::readSettings(int k)
{
    DbQuery q(m_connection);
    q.setSql(QStringLiteral("SELECT * FROM opciones"));
    q.open();
    TFilterSettings settings;
    // With no row in opciones this throws DbError rather than returning every switch off.
    if (q.recordCount() == 0)
        throw DbError(QStringLiteral("The table opciones has no row"));
    // Reads the three switches and modes of kind k from the query's current record.
    for (int c = 0; c < 3; ++c) {
        settings.activate[std::size_t(c)] = q.asBoolean(switchColumn(k, c));
        settings.type[std::size_t(c)] = q.asInteger(modeColumn(k, c));
    }
    return settings;
}

QStringList FilterStore::entries(int k, int category)
{
    const QString column = categoryColumn(k, category);
    // Each FILTERS row of a kind fills only one category column, as save() writes it, so IS NOT
    // NULL selects just this category's entries.
    QSqlQuery q = m_connection.run(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM FILTERS WHERE FILTERS.TYPE = ")
                                   + QString::number(k) + QStringLiteral(" AND ") + column + QStringLiteral(" IS NOT NULL"));
    QStringList values;
    while (q.next())
        values << q.value(0).toString();
    return values;
}

QStringList FilterStore::available(int k, int category, QDate first, QDate last)
{
    const Kind &info = kind(k);
    const SqlDialect &dialect = m_connection.dialect();
    const QString logColumn = category == Element ? info.column
                              : category == Users ? QStringLiteral("USUARIO")
                                                  : QStringLiteral("EQUIPO");
    const QString filterColumn = categoryColumn(k, category);
    // The IS NOT NULL inside the subquery matters: under SQL rules, NOT IN against a set holding a
    // NULL matches no row, which would empty the list. The log column is used unquoted here, while
    // the FILTERS column is quoted.
    const QString sql = QStringLiteral("SELECT DISTINCT ") + logColumn + QStringLiteral(" FROM ") + info.table
        + QStringLiteral(" WHERE ") + logColumn + QStringLiteral(" NOT IN (SELECT ") + filterColumn
        + QStringLiteral(" FROM FILTERS WHERE TYPE = ") + QString::number(k) + QStringLiteral(" AND ") + filterColumn
        + QStringLiteral(" IS NOT NULL) AND ") + logColumn + QStringLiteral(" IS NOT NULL AND ")
        + dialect.periodFilter(info.dateColumn) + QStringLiteral(" ORDER BY ")
        + logColumn;
    // p1 and p2 are bound to the period limits the dialect builds from first and last for its
    // period condition.
    QSqlQuery q = m_connection.run(sql, {{QStringLiteral("p1"), dialect.periodStart(first)},
                                         {QStringLiteral("p2"), dialect.periodEnd(last)}});
    QStringList values;
    while (q.next())
        values << q.value(0).toString();
    return values;
}

QString FilterStore::clause(const QString &qualifiedColumn, int mode, const QStringList &values)
{
    QString text;
    // Mode 0 excludes each value: {a, b} gives " AND col <> 'a' AND col <> 'b'".
    if (mode == 0) {
        for (const QString &v : values)
            text += QStringLiteral(" AND ") + qualifiedColumn + QStringLiteral(" <> ") + SqlDialect::quoteLiteral(v);
    } else if (mode == 1) {
        // Mode 1 keeps only the listed values: {a, b} gives " AND ( col = 'a' OR col = 'b' )". An
        // empty list yields an empty string in either mode, so "keep only" with no entries
        // restricts nothing. Any other mode also yields an empty string.
        for (const QString &v : values)
            text += (text.isEmpty() ? QStringLiteral(" AND ( ") : QStringLiteral(" OR ")) + qualifiedColumn
                + QStringLiteral(" = ") + SqlDialect::quoteLiteral(v);
        if (!text.isEmpty())
            text += QStringLiteral(" )");
    }
    return text;
}

FilterClauses FilterStore::buildClauses(int k)
{
    const Kind &info = kind(k);
    const TFilterSettings settings = readSettings(k);
    FilterClauses clauses;
    // When a category is switched off it gets no clause, and its entries are not read.
    const auto build = [&](int category, const QString &logColumn) {
        if (!settings.activate[std::size_t(category)])
            return QString();
        // The condition names the log column qualified by the log table, for example
        // LOG_HTTP.DOMINIO for the element of kind 0, while the values come from the FILTERS
        // column.
        return clause(info.table + QLatin1Char('.') + logColumn, settings.type[std::size_t(category)],
                      entries(k, category));
    };
    clauses.element = build(Element, info.column);
    clauses.users = build(Users, QStringLiteral("USUARIO"));
    clauses.computers = build(Computers, QStringLiteral("EQUIPO"));
    return clauses;
}

void FilterStore::save(int k, const TFilterSettings &settings, const std::array<QStringList, 3> &lists)
{
    // Every statement runs in one transaction, so a failure leaves the kind's old lists and
    // switches in place.
    m_connection.beginTransaction();
    try {
        // All of the kind's rows are replaced, so an entry missing from lists is dropped.
        m_connection.execute(QStringLiteral("DELETE FROM FILTERS WHERE TYPE = ") + QString::number(k));
        for (int category = 0; category < 3; ++category) {
            // Each row sets TYPE and only this category's column, which is what entries() relies
            // on.
            const QString insert = QStringLiteral("INSERT INTO FILTERS (TYPE,") + categoryColumn(k, category)
                + QStringLiteral(") VALUES ( ") + QString::number(k) + QLatin1Char(',');
            for (const QString &value : lists[std::size_t(category)])
                m_connection.execute(insert + SqlDialect::quoteLiteral(value) + QLatin1Char(')'));
        }
        QString update = QStringLiteral("UPDATE opciones SET ");
        QVariantMap params;
        for (int category = 0; category < 3; ++category) {
            const QString a = QStringLiteral("a%1").arg(category);
            const QString t = QStringLiteral("t%1").arg(category);
            // For k = 1 this builds "SET activate_filter_apps = :a0, type_filter_apps = :t0,
            // activate_filter_apps_users = :a1, …", with the values bound as parameters. The
            // statement has no WHERE, so it sets every row of opciones.
            update += (category ? QStringLiteral(", ") : QString()) + switchColumn(k, category) + QStringLiteral(" = :")
                + a + QStringLiteral(", ") + modeColumn(k, category) + QStringLiteral(" = :") + t;
            params.insert(a, settings.activate[std::size_t(category)]);
            params.insert(t, settings.type[std::size_t(category)]);
        }
        m_connection.execute(update, params);
        m_connection.commit();
    } catch (...) {
        try {
            m_connection.rollback();
        } catch (const DbError &) {
            // The original failure is the one worth reporting.
        }
        // After the rollback attempt, the original exception is rethrown to the caller.
        throw;
    }
}

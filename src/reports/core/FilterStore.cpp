/*
 * Reads and writes the report exception filters kept in table FILTERS and in the opciones row, and
 * turns them into SQL conditions that a report run appends. A static table maps a kind number k
 * (0..3) to its log table, log column, FILTERS value column, opciones word and date column. Every
 * column name is derived from that entry together with a category index 0..2 (element, users,
 * computers). buildClauses reads the six switches through readSettings, counts the stored entries
 * of each category, and only then asks clause for each active category. save replaces one kind's
 * entries and switches in a single transaction.
 */
#include "FilterStore.h"

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbQuery.h"
#include "db/DbTransaction.h"
#include "db/SqlDialect.h"

#include <array>

namespace {

// Built once, on the first call. A kind's position in the array is its k, and k is also the number
// stored in FILTERS.TYPE. The fields follow Kind's order: table, column, filterColumn, word,
// dateColumn, titleKey.
const std::array<FilterStore::Kind, FilterStore::KindCount> &kinds()
{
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

// Indexed by category, so category must be 0..2; Element has no suffix. For example,
// switchColumn(1, Users) gives "activate_filter_apps_users" and switchColumn(1, Element) gives
// "activate_filter_apps".
const char *const categorySuffix[3] = {"", "_users", "_equipos"};

} // namespace

const FilterStore::Kind &FilterStore::kind(int k)
{
    // at() throws std::out_of_range for any k outside 0..3.
    return kinds().at(std::size_t(k));
}

QString FilterStore::switchColumn(int k, int category)
{
    return QStringLiteral("activate_filter_") + kind(k).word + QLatin1String(categorySuffix[category]);
}

QString FilterStore::modeColumn(int k, int category)
{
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
    // Only the current, first row of opciones is read. An empty table is an error rather than a
    // set of all-off defaults.
    q.setSql(QStringLiteral("SELECT * FROM opciones"));
    q.open();
    TFilterSettings settings;
    if (q.recordCount() == 0)
        throw DbError(QStringLiteral("The table opciones has no row"));
    for (int c = 0; c < 3; ++c) {
        settings.activate[std::size_t(c)] = q.asBoolean(switchColumn(k, c));
        settings.type[std::size_t(c)] = q.asInteger(modeColumn(k, c));
    }
    return settings;
}

QStringList FilterStore::entries(int k, int category)
{
    const QString column = categoryColumn(k, category);
    // Each FILTERS row holds a value in one category column only, so rows whose value is null
    // belong to the other categories and are skipped.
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
    // For Element the log column and the FILTERS column differ. For k = 0, LOG_HTTP.DOMINIO is
    // compared with the quoted FILTERS column DOMINIOURL; users and computers use the same name on
    // both sides.
    const QString logColumn = category == Element ? info.column
                              : category == Users ? QStringLiteral("USUARIO")
                                                  : QStringLiteral("EQUIPO");
    const QString qualified = info.table + QLatin1Char('.') + logColumn;
    const QString sql = QStringLiteral("SELECT DISTINCT ") + qualified + QStringLiteral(" FROM ") + info.table
        + QStringLiteral(" WHERE ")
        + dialect.valueNotInStored(qualified, QStringLiteral("FILTERS"), categoryColumn(k, category),
                                   QStringLiteral("FILTERS.TYPE = ") + QString::number(k))
        + QStringLiteral(" AND ") + dialect.periodFilter(info.dateColumn) + QStringLiteral(" ORDER BY ") + qualified;
    // The two period bounds are bound as p1 and p2, the parameter names the period condition is
    // given with.
    QSqlQuery q = m_connection.run(sql, {{QStringLiteral("p1"), dialect.periodStart(first)},
                                         {QStringLiteral("p2"), dialect.periodEnd(last)}});
    QStringList values;
    while (q.next())
        values << q.value(0).toString();
    return values;
}

QString FilterStore::clause(const SqlDialect &dialect, int k, const QString &qualifiedColumn,
                            const QString &filterColumn, int mode, bool hasEntries)
{
    // Mode 2 or an empty category yields an empty string, so that category appends nothing. Mode 1
    // with entries yields " AND " followed by the in-stored condition.
    if (!hasEntries || (mode != 0 && mode != 1))
        return {};
    const QString table = QStringLiteral("FILTERS");
    const QString where = QStringLiteral("FILTERS.TYPE = ") + QString::number(k);
    return QStringLiteral(" AND ")
        + (mode == 0 ? dialect.valueNotInStored(qualifiedColumn, table, filterColumn, where)
                     : dialect.valueInStored(qualifiedColumn, table, filterColumn, where));
}

QString FilterStore::insertStatement(int k, const QString &filterColumn, int rowCount)
{
    QString sql = QStringLiteral("INSERT INTO FILTERS (TYPE,") + filterColumn + QStringLiteral(") VALUES ");
    // For example, k = 2 with three rows gives "INSERT INTO FILTERS (TYPE,<column>) VALUES
    // (2,:v0),(2,:v1),(2,:v2)". A rowCount of zero would leave "VALUES " with no row, and save
    // never asks for one.
    const QString row = QStringLiteral("(") + QString::number(k) + QStringLiteral(",:v");
    for (int i = 0; i < rowCount; ++i)
        sql += (i ? QStringLiteral(",") : QString()) + row + QString::number(i) + QLatin1Char(')');
    return sql;
}

FilterClauses FilterStore::buildClauses(int k)
{
    const Kind &info = kind(k);
    const TFilterSettings settings = readSettings(k);
    FilterClauses clauses;
    // With all three switches off, the result is three empty clauses and the COUNT query is never
    // run.
    if (!settings.activate[0] && !settings.activate[1] && !settings.activate[2])
        return clauses;
    // Which categories have entries at all: an empty list applies nothing in either mode.
    std::array<bool, 3> hasEntries{};
    {
        // COUNT(column) counts only non-null values, so one statement yields the number of entries
        // of each category for kind k.
        QSqlQuery q = m_connection.run(QStringLiteral("SELECT COUNT(") + categoryColumn(k, Element) + QStringLiteral("), COUNT(")
                                       + categoryColumn(k, Users) + QStringLiteral("), COUNT(") + categoryColumn(k, Computers)
                                       + QStringLiteral(") FROM FILTERS WHERE TYPE = ")
                                       + QString::number(k));
        // If no row comes back, hasEntries stays all false and no category produces a clause.
        if (q.next())
            for (int c = 0; c < 3; ++c)
                hasEntries[std::size_t(c)] = q.value(c).toLongLong() > 0;
    }
    const SqlDialect &dialect = m_connection.dialect();
    const auto build = [&](int category, const QString &logColumn) {
        const auto c = std::size_t(category);
        // A switched-off category adds nothing, even when it has stored entries.
        if (!settings.activate[c])
            return QString();
        return clause(dialect, k, info.table + QLatin1Char('.') + logColumn, categoryColumn(k, category),
                      settings.type[c], hasEntries[c]);
    };
    clauses.element = build(Element, info.column);
    clauses.users = build(Users, QStringLiteral("USUARIO"));
    clauses.computers = build(Computers, QStringLiteral("EQUIPO"));
    return clauses;
}

void FilterStore::save(int k, const TFilterSettings &settings, const std::array<QStringList, 3> &lists)
{
    // Every statement below runs inside this transaction, and commit is the last step. An
    // exception from any statement therefore leaves the commit unreached.
    DbTransaction transaction(m_connection);
    // Deleting first makes save a replacement: entries missing from lists are gone afterwards.
    m_connection.execute(QStringLiteral("DELETE FROM FILTERS WHERE TYPE = ") + QString::number(k));
    // Values are bound, never written into the statement: any text reaches every backend
    // unchanged (SQL Server would read a plain literal in its single-byte code page).
    for (int category = 0; category < 3; ++category) {
        const QStringList &values = lists[std::size_t(category)];
        const QString column = categoryColumn(k, category);
        QString fullBatch;
        // For example, 1203 values run as batches of 500, 500 and 203 rows. The 500-row statement
        // is built once and reused, while the final 203-row statement is built on its own. An
        // empty list runs no INSERT.
        for (qsizetype at = 0; at < values.size(); at += InsertBatchRows) {
            const int rows = int(qMin<qsizetype>(InsertBatchRows, values.size() - at));
            if (rows == InsertBatchRows && fullBatch.isEmpty())
                fullBatch = insertStatement(k, column, rows);
            QVariantMap params;
            // The names restart at v0 in every batch, matching the placeholders that
            // insertStatement writes.
            for (int i = 0; i < rows; ++i)
                params.insert(QStringLiteral("v") + QString::number(i), values.at(at + i));
            m_connection.execute(rows == InsertBatchRows ? fullBatch
                                                         : insertStatement(k, column, rows),
                                 params);
        }
    }
    // For k = 0 this builds "UPDATE opciones SET activate_filter_http = :a0, type_filter_http =
    // :t0, ..." through :a2 and :t2, with the six values bound.
    QString update = QStringLiteral("UPDATE opciones SET ");
    QVariantMap params;
    for (int category = 0; category < 3; ++category) {
        const QString a = QStringLiteral("a%1").arg(category);
        const QString t = QStringLiteral("t%1").arg(category);
        update += (category ? QStringLiteral(", ") : QString()) + switchColumn(k, category) + QStringLiteral(" = :")
            + a + QStringLiteral(", ") + modeColumn(k, category) + QStringLiteral(" = :") + t;
        params.insert(a, settings.activate[std::size_t(category)]);
        params.insert(t, settings.type[std::size_t(category)]);
    }
    m_connection.execute(update, params);
    transaction.commit();
}

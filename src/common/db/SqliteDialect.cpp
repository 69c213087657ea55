/*
 * Builds SQLite fragments for the shared dialect interface and keeps timestamp text in one
 * sortable form. Timestamps are written as 'yyyy-MM-dd HH:mm:ss' text and period bounds as date
 * strings. For each log listed by timestampColumns(), AFTER INSERT and AFTER UPDATE triggers turn
 * a value with 'T' at position 11 into the form with a blank. extraSchemaStatements() adds these
 * triggers to a new schema. upgradeTimestamps() adds them to an existing file that lacks them and
 * rewrites its stored rows in one transaction.
 */
#include "SqliteDialect.h"

#include <QSqlError>
#include <QSqlQuery>

QString SqliteDialect::name() const
{
    return QStringLiteral("SQLite");
}

QString SqliteDialect::dateOnly(const QString &expr) const
{
    // Yields the day at 00:00:00 in the form with a blank.
    return QStringLiteral("datetime(") + expr + QStringLiteral(", 'start of day')");
}

QString SqliteDialect::secondsBetween(const QString &start, const QString &end) const
{
    // strftime('%s') drops fractions: the difference counts second boundaries like DATEDIFF.
    return QStringLiteral("(CAST(strftime('%s', ") + end + QStringLiteral(") AS INTEGER) - CAST(strftime('%s', ")
        + start + QStringLiteral(") AS INTEGER))");
}

QString SqliteDialect::length(const QString &expr) const
{
    // For text, length counts characters.
    return QStringLiteral("length(") + expr + QStringLiteral(")");
}

QString SqliteDialect::substring(const QString &expr, const QString &start1, const QString &count) const
{
    // substr is 1-based, like SUBSTRING.
    return QStringLiteral("substr(") + expr + QStringLiteral(", ") + start1 + QStringLiteral(", ") + count
        + QStringLiteral(")");
}

QString SqliteDialect::endsWith(const QString &expr, const QString &suffix) const
{
    // LIKE ignores the case of ASCII letters in SQLite.
    return expr + QStringLiteral(" LIKE ") + quoteLiteral(likeSuffixPattern(suffix, false))
        + QStringLiteral(" ESCAPE '\\'");
}

QString SqliteDialect::identityColumn() const
{
    // AUTOINCREMENT keeps rowids of deleted rows from being handed out again.
    return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString SqliteDialect::boolLiteral(bool value) const
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString SqliteDialect::quoteIdentifier(const QString &name) const
{
    QString quoted = name;
    // A '"' is doubled inside the quotes: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// 'YYYY-MM-DD' sorts before every stored form of that day ('YYYY-MM-DD HH:MM:SS' and
// 'YYYY-MM-DDTHH:MM:SS.fff') and after every form of the day before.
QVariant SqliteDialect::periodStart(QDate first) const
{
    return first.toString(Qt::ISODate);
}

QVariant SqliteDialect::periodEnd(QDate last) const
{
    // The next day's 'YYYY-MM-DD' sorts after every stored form of the last day, which makes it an
    // exclusive upper bound.
    return last.addDays(1).toString(Qt::ISODate);
}

QVariant SqliteDialect::timestampValue(const QDateTime &value) const
{
    // Written without fractions or an offset, already in the form the triggers produce.
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// SQLite runs a correlated NOT EXISTS once per row without an index to help it; NOT IN over
// an uncorrelated list is read once into a transient index.
QString SqliteDialect::valueNotInStored(const QString &expr, const QString &table, const QString &column,
                                        const QString &where) const
{
    // The IS NOT NULL tests keep NOT IN meaningful: a NULL in the list would leave every
    // comparison unknown, and a NULL expr is made false.
    return QStringLiteral("(") + expr + QStringLiteral(" IS NOT NULL AND ") + expr + QStringLiteral(" NOT IN (SELECT ")
        + table + QLatin1Char('.') + column + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + where
        + QStringLiteral(" AND ") + table + QLatin1Char('.') + column + QStringLiteral(" IS NOT NULL))");
}

QString SqliteDialect::schemaResource() const
{
    return QStringLiteral(":/schema/sqlite.sql");
}

const std::vector<std::pair<QString, QStringList>> &SqliteDialect::timestampColumns()
{
    // Names keep the case they have in the schema; upgradeTimestamps compares them in lower case.
    static const std::vector<std::pair<QString, QStringList>> list{
        {QStringLiteral("LOG_HTTP"), {QStringLiteral("DATE")}},
        {QStringLiteral("LOG_APPS"), {QStringLiteral("TIME_START"), QStringLiteral("TIME_END")}},
        {QStringLiteral("LOG_WINDOWS"), {QStringLiteral("TIME_START"), QStringLiteral("TIME_END")}},
        {QStringLiteral("LOG_PRINTERS"), {QStringLiteral("DATE")}},
        {QStringLiteral("log_sessions"), {QStringLiteral("TIME_START"), QStringLiteral("TIME_END")}},
        {QStringLiteral("log_service"), {QStringLiteral("TIME")}},
    };
    return list;
}

namespace {

QString isoForm(const QString &expr)
{
    // Position 11 is the date-time separator: 'T' in the ISO form, a blank in the stored form.
    return QStringLiteral("substr(") + expr + QStringLiteral(", 11, 1) = 'T'");
}

QString anyIsoForm(const QStringList &columns, const QString &prefix)
{
    QStringList tests;
    for (const QString &c : columns)
        tests << isoForm(prefix + c);
    return tests.join(QStringLiteral(" OR "));
}

QString canonicalAssignments(const QStringList &columns)
{
    QStringList sets;
    // 'YYYY-MM-DDTHH:MM:SS.fff' becomes the first ten characters, a blank, then everything from
    // position 12 on; values already using a blank are left as they are.
    for (const QString &c : columns)
        sets << c + QStringLiteral(" = CASE WHEN ") + isoForm(c) + QStringLiteral(" THEN substr(") + c
                + QStringLiteral(", 1, 10) || ' ' || substr(") + c + QStringLiteral(", 12) ELSE ") + c
                + QStringLiteral(" END");
    return sets.join(QStringLiteral(", "));
}

} // namespace

QStringList SqliteDialect::canonicalTimestampTriggers(const QString &table, const QStringList &columns)
{
    // One line each: the script splitter cuts only at a ';' that ends a line.
    const QString body = QStringLiteral(" BEGIN UPDATE ") + table + QStringLiteral(" SET ")
        + canonicalAssignments(columns) + QStringLiteral(" WHERE rowid = NEW.rowid; END");
    // After the body's UPDATE no column starts with the 'T' form, so this WHEN is false for that
    // write and the update trigger does not fire again.
    const QString when = QStringLiteral(" WHEN ") + anyIsoForm(columns, QStringLiteral("NEW."));
    // upgradeTimestamps looks for the "_canonical_insert" name to tell whether a log already has
    // its triggers.
    return {QStringLiteral("CREATE TRIGGER IF NOT EXISTS ") + table + QStringLiteral("_canonical_insert AFTER INSERT ON ")
                + table + when + body,
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS ") + table + QStringLiteral("_canonical_update AFTER UPDATE OF ")
                + columns.join(QStringLiteral(", ")) + QStringLiteral(" ON ") + table + when + body};
}

QString SqliteDialect::canonicalTimestampUpdate(const QString &table, const QStringList &columns)
{
    // With an empty prefix the WHERE tests the stored columns themselves, so only rows in the 'T'
    // form are rewritten.
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + canonicalAssignments(columns)
        + QStringLiteral(" WHERE ") + anyIsoForm(columns, QString());
}

QStringList SqliteDialect::extraSchemaStatements() const
{
    QStringList statements;
    // Each log adds two statements, the insert trigger and the update trigger.
    for (const auto &[table, columns] : timestampColumns())
        statements << canonicalTimestampTriggers(table, columns);
    return statements;
}

bool SqliteDialect::upgradeTimestamps(QSqlDatabase &db, QString *error)
{
    QStringList pending;   // logs present without their triggers
    {
        // The inner scope ends this query before the transaction begins.
        QSqlQuery q(db);
        // A file that cannot be read (not a database) has nothing to upgrade: the statements
        // run on it report that themselves.
        if (!q.exec(QStringLiteral("SELECT type, lower(name) FROM sqlite_master WHERE type IN ('table', 'trigger')")))
            return true;
        QStringList tables;
        QStringList triggers;
        while (q.next())
            (q.value(0).toString() == QLatin1String("table") ? tables : triggers) << q.value(1).toString();
        for (const auto &[table, columns] : timestampColumns()) {
            // A log missing from the file is skipped, and one with the insert trigger counts as
            // done.
            if (tables.contains(table.toLower())
                && !triggers.contains(table.toLower() + QStringLiteral("_canonical_insert")))
                pending << table;
        }
    }
    if (pending.isEmpty())
        return true;
    // Triggers and rewrite share one transaction, so a failure in any statement leaves the file as
    // it was.
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    for (const auto &[table, columns] : timestampColumns()) {
        if (!pending.contains(table))
            continue;
        QStringList statements = canonicalTimestampTriggers(table, columns);
        // The rewrite of existing rows runs after both triggers exist for that log.
        statements << canonicalTimestampUpdate(table, columns);
        for (const QString &statement : std::as_const(statements)) {
            if (!q.exec(statement)) {
                if (error)
                    *error = q.lastError().text();
                // Releases the statement before the rollback ends the transaction.
                q.finish();
                db.rollback();
                return false;
            }
        }
    }
    q.finish();
    // On a failed commit the work is rolled back and the error reported.
    if (!db.commit()) {
        if (error)
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

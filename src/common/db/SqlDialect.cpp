/*
 * Shared parts of the SQL dialects. forBackend picks one of three static dialect objects. The
 * concrete methods compose clause texts from fragments the caller supplies. The schema methods
 * read a backend's creation script from the Qt resource it names and split it into statements.
 * Nothing here touches a connection; callers run the composed texts.
 */
#include "SqlDialect.h"

#include "DbError.h"
#include "PostgresDialect.h"
#include "SqlServerDialect.h"
#include "SqliteDialect.h"

#include <QFile>

// The schema scripts live in a resource of the static core library: make sure it is linked.
static void initSchemaResource()
{
    Q_INIT_RESOURCE(schema);
}

const SqlDialect &SqlDialect::forBackend(DbBackend backend)
{
    // Function-local statics are built once, on the first call, and live to the program's end, so
    // the returned references stay valid.
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    static const SqlServerDialect sqlServer;
    switch (backend) {
    case DbBackend::SQLite:
        return sqlite;
    case DbBackend::PostgreSQL:
        return postgres;
    case DbBackend::SqlServer:
        return sqlServer;
    }
    // Reached only for a value outside the enum's three cases, which SQLite then serves.
    return sqlite;
}

QString SqlDialect::periodFilter(const QString &column, const QString &p1, const QString &p2) const
{
    // periodFilter("t.DATE") gives "(t.DATE >= :p1 AND t.DATE < :p2)"; the parentheses keep it one
    // term when ANDed or ORed with other conditions.
    return QStringLiteral("(") + column + QStringLiteral(" >= ") + p1 + QStringLiteral(" AND ")
        + column + QStringLiteral(" < ") + p2 + QStringLiteral(")");
}

QString SqlDialect::valueInStored(const QString &expr, const QString &table, const QString &column,
                                  const QString &where) const
{
    return expr + QStringLiteral(" IN (SELECT ") + table + QLatin1Char('.') + column + QStringLiteral(" FROM ") + table
        + QStringLiteral(" WHERE ") + where + QStringLiteral(" AND ") + table + QLatin1Char('.') + column
        + QStringLiteral(" IS NOT NULL)");
}

QString SqlDialect::valueNotInStored(const QString &expr, const QString &table, const QString &column,
                                     const QString &where) const
{
    // The subquery compares the table's column to expr itself, so expr must also be valid inside
    // the subquery.
    return QStringLiteral("(") + expr + QStringLiteral(" IS NOT NULL AND NOT EXISTS (SELECT 1 FROM ") + table
        + QStringLiteral(" WHERE ") + where + QStringLiteral(" AND ") + table + QLatin1Char('.') + column
        + QStringLiteral(" = ") + expr + QStringLiteral("))");
}

QString SqlDialect::insertReturning(const QString &table, const QStringList &columns,
                                    const QStringList &valueExprs, const QString &keyColumn) const
{
    QString sql = QStringLiteral("INSERT INTO ") + table;
    if (columns.isEmpty())
        sql += QStringLiteral(" DEFAULT VALUES");
    else
        sql += QStringLiteral(" (") + columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
            + valueExprs.join(QLatin1Char(',')) + QStringLiteral(")");
    return sql + QStringLiteral(" RETURNING ") + keyColumn;
}

QString SqlDialect::quoteLiteral(const QString &text)
{
    QString quoted = text;
    // O'Brien becomes 'O''Brien'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString SqlDialect::likeSuffixPattern(const QString &suffix, bool escapeBrackets)
{
    QString pattern;
    pattern.reserve(suffix.size() + 4);
    for (const QChar c : suffix) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')
            || (escapeBrackets && c == QLatin1Char('[')))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return QStringLiteral("%") + pattern;
}

QString SqlDialect::schemaScript() const
{
    initSchemaResource();
    // initSchemaResource runs first, so the resource is registered before QFile looks it up.
    QFile file(schemaResource());
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("The creation script %1 is missing").arg(schemaResource()));
    return QString::fromUtf8(file.readAll());
}

QStringList SqlDialect::schemaStatements() const
{
    // The script's statements come first, then the backend's extra statements.
    return splitStatements(schemaScript()) + extraSchemaStatements();
}

QStringList SqlDialect::splitStatements(const QString &script)
{
    QStringList statements;
    QString current;
    const auto flush = [&] {
        const QString statement = current.trimmed();
        if (!statement.isEmpty())
            statements << statement;
        current.clear();
    };
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        // Only lines that begin with "--" are dropped; a comment after code stays in the
        // statement.
        if (line.isEmpty() || line.startsWith(QStringLiteral("--")))
            continue;
        if (line.compare(QStringLiteral("GO"), Qt::CaseInsensitive) == 0) {
            flush();
            continue;
        }
        if (line.endsWith(QLatin1Char(';'))) {
            // The ';' is dropped, so statements come out without a terminator.
            current += line.left(line.size() - 1);
            flush();
            continue;
        }
        // Lines are trimmed and rejoined with '\n': the lines "CREATE TABLE a (", "  x int" and
        // ");" become the statement "CREATE TABLE a (\nx int\n)".
        current += line + QLatin1Char('\n');
    }
    // Flushes a last statement that ended with neither ';' nor GO; empty leftovers are dropped.
    flush();
    return statements;
}

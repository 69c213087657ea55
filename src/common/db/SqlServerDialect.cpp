/*
 * Builds SQL Server fragments for the shared SqlDialect interface by plain string concatenation.
 * Each method wraps the expressions it is given in the matching T-SQL function or clause, without
 * quoting or checking them. Period bounds and timestamps are returned as QDateTime values.
 */
#include "SqlServerDialect.h"

QString SqlServerDialect::name() const
{
    return QStringLiteral("SQL Server");
}

QString SqlServerDialect::dateOnly(const QString &expr) const
{
    // Calls the function dbo.DateOnly, which must exist in the connected database.
    return QStringLiteral("dbo.DateOnly(") + expr + QStringLiteral(")");
}

QString SqlServerDialect::secondsBetween(const QString &start, const QString &end) const
{
    // DATEDIFF(second, start, end) counts the second boundaries crossed and is positive when end
    // is later.
    return QStringLiteral("DATEDIFF(second, ") + start + QStringLiteral(", ") + end + QStringLiteral(")");
}

QString SqlServerDialect::length(const QString &expr) const
{
    return QStringLiteral("LEN(") + expr + QStringLiteral(")");
}

QString SqlServerDialect::substring(const QString &expr, const QString &start1, const QString &count) const
{
    return QStringLiteral("SUBSTRING(") + expr + QStringLiteral(", ") + start1 + QStringLiteral(", ") + count
        + QStringLiteral(")");
}

QString SqlServerDialect::endsWith(const QString &expr, const QString &suffix) const
{
    // The N prefix makes the literal Unicode, and ESCAPE declares backslash as the escape
    // character of the pattern from likeSuffixPattern.
    return expr + QStringLiteral(" LIKE N") + quoteLiteral(likeSuffixPattern(suffix, true))
        + QStringLiteral(" ESCAPE '\\'");
}

QString SqlServerDialect::identityColumn() const
{
    // Keys are numbered from 1 in steps of 1.
    return QStringLiteral("int IDENTITY(1,1) PRIMARY KEY");
}

QString SqlServerDialect::boolLiteral(bool value) const
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString SqlServerDialect::quoteIdentifier(const QString &name) const
{
    QString quoted = name;
    // A ']' is doubled inside brackets: "a]b" becomes "[a]]b]".
    quoted.replace(QLatin1Char(']'), QStringLiteral("]]"));
    return QLatin1Char('[') + quoted + QLatin1Char(']');
}

QVariant SqlServerDialect::periodStart(QDate first) const
{
    return first.startOfDay();
}

QVariant SqlServerDialect::periodEnd(QDate last) const
{
    // The end is the start of the following day, which makes the period half-open: a last day of
    // 31 March ends at 1 April 00:00.
    return last.addDays(1).startOfDay();
}

QVariant SqlServerDialect::timestampValue(const QDateTime &value) const
{
    return value;
}

QString SqlServerDialect::insertReturning(const QString &table, const QStringList &columns,
                                          const QStringList &valueExprs, const QString &keyColumn) const
{
    // OUTPUT INSERTED returns the new key as a result row of the INSERT itself.
    const QString output = QStringLiteral(" OUTPUT INSERTED.") + keyColumn;
    if (columns.isEmpty())
        return QStringLiteral("INSERT INTO ") + table + output + QStringLiteral(" DEFAULT VALUES");
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(','))
        + QStringLiteral(")") + output + QStringLiteral(" VALUES (") + valueExprs.join(QLatin1Char(','))
        + QStringLiteral(")");
}

QString SqlServerDialect::schemaResource() const
{
    return QStringLiteral(":/schema/sqlserver.sql");
}

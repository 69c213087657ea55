#include "SqliteDialect.h"

QString SqliteDialect::name() const
{
    return QStringLiteral("SQLite");
}

QString SqliteDialect::dateOnly(const QString &expr) const
{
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
    return QStringLiteral("length(") + expr + QStringLiteral(")");
}

QString SqliteDialect::substring(const QString &expr, const QString &start1, const QString &count) const
{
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
    return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString SqliteDialect::boolLiteral(bool value) const
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString SqliteDialect::quoteIdentifier(const QString &name) const
{
    QString quoted = name;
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
    return last.addDays(1).toString(Qt::ISODate);
}

QVariant SqliteDialect::timestampValue(const QDateTime &value) const
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// SQLite runs a correlated NOT EXISTS once per row without an index to help it; NOT IN over
// an uncorrelated list is read once into a transient index.
QString SqliteDialect::valueNotInStored(const QString &expr, const QString &table, const QString &column,
                                        const QString &where) const
{
    return QStringLiteral("(") + expr + QStringLiteral(" IS NOT NULL AND ") + expr + QStringLiteral(" NOT IN (SELECT ")
        + table + QLatin1Char('.') + column + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + where
        + QStringLiteral(" AND ") + table + QLatin1Char('.') + column + QStringLiteral(" IS NOT NULL))");
}

QString SqliteDialect::schemaResource() const
{
    return QStringLiteral(":/schema/sqlite.sql");
}

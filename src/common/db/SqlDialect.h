#pragma once

#include "DbBackend.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

// Renders the few SQL constructs that differ between backends. Statements are composed
// from the programs' own texts with these pieces.
class SqlDialect
{
public:
    virtual ~SqlDialect() = default;
    static const SqlDialect &forBackend(DbBackend backend);

    virtual DbBackend backend() const = 0;
    virtual QString name() const = 0;                 // "SQLite", "PostgreSQL", "SQL Server"
    virtual QString dateOnly(const QString &expr) const = 0;   // midnight of the same day
    // Whole seconds from start to end (second boundaries crossed, as DATEDIFF counts them);
    // null when either is null.
    virtual QString secondsBetween(const QString &start, const QString &end) const = 0;
    virtual QString length(const QString &expr) const = 0;
    virtual QString substring(const QString &expr, const QString &start1, const QString &count) const = 0;
    // expr ends with the given text (a plain value, quoted here; '%' and '_' in it match
    // themselves). Letter case is ignored, as under SQL Server's default collation.
    virtual QString endsWith(const QString &expr, const QString &suffix) const = 0;
    virtual QString identityColumn() const = 0;       // "int identity primary key" of the backend
    virtual QString boolLiteral(bool value) const = 0;
    virtual QString quoteIdentifier(const QString &name) const = 0;

    // Period of whole days [first, last] on a timestamp column, written so that an index on
    // the column is used: "col >= :p1 AND col < :p2". Bind periodStart(first) to p1 and
    // periodEnd(last) (the day after last) to p2.
    QString periodFilter(const QString &column, const QString &p1 = QStringLiteral(":p1"),
                         const QString &p2 = QStringLiteral(":p2")) const;
    virtual QVariant periodStart(QDate first) const = 0;
    virtual QVariant periodEnd(QDate last) const = 0;
    // A timestamp as the backend stores it (SQLite: text "YYYY-MM-DD HH:MM:SS").
    virtual QVariant timestampValue(const QDateTime &value) const = 0;

    // expr equals one of the values of column in the rows of table that satisfy where (a
    // condition on that table alone; nulls of column never match). However many rows there
    // are, the statement text stays the same size and the database matches against a set.
    QString valueInStored(const QString &expr, const QString &table, const QString &column,
                          const QString &where) const;
    // expr is not null and equals none of those values. The base form is an anti-join
    // (NOT EXISTS), which every server plans as a hash or merge join; SQLite builds a
    // transient index for NOT IN instead.
    virtual QString valueNotInStored(const QString &expr, const QString &table, const QString &column,
                                     const QString &where) const;

    // INSERT of the given columns (valueExprs: placeholders or literals, same order) that
    // returns the new value of keyColumn as a one-column result. No columns: every column
    // takes its default.
    virtual QString insertReturning(const QString &table, const QStringList &columns,
                                    const QStringList &valueExprs, const QString &keyColumn) const;

    // 'text' with every single quote doubled.
    static QString quoteLiteral(const QString &text);

    // Creation script of the backend (every table, column, function, index and seed row).
    QString schemaScript() const;
    // The script cut into single statements: a statement ends at a ';' that ends a line, or
    // at a line holding only "GO" (sqlcmd's batch separator); whole-line "--" comments go.
    QStringList schemaStatements() const;
    static QStringList splitStatements(const QString &script);

protected:
    virtual QString schemaResource() const = 0;
    // Statements the backend adds after its creation script.
    virtual QStringList extraSchemaStatements() const { return {}; }
    // LIKE pattern text matching any text that ends with suffix, wildcards escaped with '\'.
    static QString likeSuffixPattern(const QString &suffix, bool escapeBrackets);
};

/*
 * Declares the SQL Server implementation of SqlDialect. It overrides every fragment builder and
 * supplies its own schema resource, and backend() reports DbBackend::SqlServer.
 */
#pragma once

#include "SqlDialect.h"

// SQL Server (through ODBC): the dialect the statements were first written for.
class SqlServerDialect : public SqlDialect
{
public:
    DbBackend backend() const override { return DbBackend::SqlServer; }
    QString name() const override;
    QString dateOnly(const QString &expr) const override;
    QString secondsBetween(const QString &start, const QString &end) const override;
    QString length(const QString &expr) const override;
    QString substring(const QString &expr, const QString &start1, const QString &count) const override;
    QString endsWith(const QString &expr, const QString &suffix) const override;
    QString identityColumn() const override;
    QString boolLiteral(bool value) const override;
    QString quoteIdentifier(const QString &name) const override;
    QVariant periodStart(QDate first) const override;
    QVariant periodEnd(QDate last) const override;
    QVariant timestampValue(const QDateTime &value) const override;
    // columns and valueExprs are joined in order, so they must match pair by pair.
    QString insertReturning(const QString &table, const QStringList &columns,
                            const QStringList &valueExprs, const QString &keyColumn) const override;
protected:
    // The resource path of the schema script for this dialect.
    QString schemaResource() const override;
};

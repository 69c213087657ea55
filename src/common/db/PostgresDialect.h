/*
 * PostgreSQL implementation of SqlDialect, of which forBackend hands out one shared instance; it
 * keeps the base forms of valueNotInStored, insertReturning and extraSchemaStatements.
 */
#pragma once

#include "SqlDialect.h"

// PostgreSQL: unquoted names fold to lower case, so quoted ones are written in lower case too.
class PostgresDialect : public SqlDialect
{
public:
    DbBackend backend() const override { return DbBackend::PostgreSQL; }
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

protected:
    // Names the resource that the base class's schemaScript opens and schemaStatements splits.
    QString schemaResource() const override;
};

#pragma once

#include "SqlDialect.h"

// SQLite: timestamps are text 'YYYY-MM-DD HH:MM:SS', booleans 0/1.
class SqliteDialect : public SqlDialect
{
public:
    DbBackend backend() const override { return DbBackend::SQLite; }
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
    QString valueNotInStored(const QString &expr, const QString &table, const QString &column,
                             const QString &where) const override;

protected:
    QString schemaResource() const override;
};

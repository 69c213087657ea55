#pragma once

#include "SqlDialect.h"

#include <QSqlDatabase>

#include <utility>
#include <vector>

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

    // Timestamps are kept as text 'YYYY-MM-DD HH:MM:SS[.fff]', so that text order is time
    // order and the period filter and ORDER BY use the index. Other writers may store the
    // ISO form with 'T', which sorts after every blank form of the same day: triggers on
    // each activity log turn that form into the blank one, whoever writes it.
    // The logs and their timestamp columns.
    static const std::vector<std::pair<QString, QStringList>> &timestampColumns();
    // The insert and update triggers of one log ("CREATE TRIGGER IF NOT EXISTS").
    static QStringList canonicalTimestampTriggers(const QString &table, const QStringList &columns);
    // Rewrites the rows already stored in the 'T' form.
    static QString canonicalTimestampUpdate(const QString &table, const QStringList &columns);
    // A database made before the triggers: adds them and rewrites its rows, once. Returns
    // false (nothing changed) when the file cannot be written; a file that is no database
    // is left to the statements that use it. Throws nothing.
    static bool upgradeTimestamps(QSqlDatabase &db, QString *error = nullptr);

protected:
    QString schemaResource() const override;
    QStringList extraSchemaStatements() const override;
};

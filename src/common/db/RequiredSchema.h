#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class DbConnection;

// Every table and column the programs bind (including the declared-but-unused ones).
struct RequiredTable
{
    QString name;
    QStringList columns;
};

class RequiredSchema
{
public:
    static const std::vector<RequiredTable> &tables();
    static const RequiredTable *table(const QString &name);   // by name, any case; null if none
    // "table" or "table.column" for each one missing from the connected database, and
    // "dbo.DateOnly" where the backend should have that function and has not.
    static QStringList missing(DbConnection &connection);
    // "table.column" for each column of table absent from present (names in any case).
    static QStringList missingColumns(const RequiredTable &table, const QStringList &present);
};

#pragma once

#include <QString>
#include <vector>

// The ":name" placeholders of a statement, outside quoted texts, quoted names, comments and
// "::" casts.
struct SqlPlaceholder
{
    qsizetype start{0};   // position of the ':'
    qsizetype end{0};     // one past the name
    QString name;         // without the ':'
};

class SqlPlaceholders
{
public:
    // bracketQuotes: "[...]" quotes a name (SQL Server, SQLite) rather than being an operator.
    static std::vector<SqlPlaceholder> find(const QString &sql, bool bracketQuotes);
};

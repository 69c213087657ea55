#pragma once

#include "db/ConnectionParams.h"

#include <QStringList>

class DbConnection;

// palvorin-db create: the schema and its seed rows (the ADMIN operator, the settings row)
// in a new SQLite file or an empty PostgreSQL database, never half-made.
class CreateCommand
{
public:
    static int run(const QStringList &arguments);

    // The longest password the operators' table keeps.
    static constexpr int maxPasswordLength = 10;

private:
    struct Request
    {
        ConnectionParams target;
        bool force{false};
        QString adminPassword;
    };

    static void createSqlite(const Request &request);
    static void createPostgres(const Request &request);
    // Runs the creation script and sets ADMIN's password, inside the caller's transaction.
    static void fill(DbConnection &connection, const QString &adminPassword);
    static QStringList existingPgTables(DbConnection &connection);
};

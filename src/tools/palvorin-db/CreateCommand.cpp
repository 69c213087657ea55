/*
 * Runs the create subcommand. It parses the options, then builds either a new SQLite file or the
 * tables of a PostgreSQL database. Both paths share fill, which runs every schema statement, sets
 * the ADMIN password when one is given and then confirms that the result has everything the
 * programs need. SQLite is built in a temporary file beside the target and renamed over it.
 * PostgreSQL is built in one transaction and, with --force, first drops the Palvorin tables it
 * finds.
 */
#include "CreateCommand.h"
#include "CommandLine.h"
#include "TargetOptions.h"
#include "ToolError.h"

#include "db/DbConnection.h"
#include "db/DbTransaction.h"
#include "db/DbError.h"
#include "db/RequiredSchema.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

int CreateCommand::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Creates the Palvorin tables, the ADMIN operator and the settings row in a new "
                       "SQLite file or an empty PostgreSQL database."));
    TargetOptions::addTo(parser);
    parser.addOption({QStringLiteral("force"),
                      QStringLiteral("Replace an existing database (SQLite: the file; PostgreSQL: "
                                     "drop the Palvorin tables first).")});
    parser.addOption({QStringLiteral("admin-password"),
                      QStringLiteral("Password of the ADMIN operator, stored as typed (at most %1 "
                                     "characters). Without it ADMIN has an empty password.")
                          .arg(maxPasswordLength),
                      QStringLiteral("password")});
    if (!CommandLine::parse(parser, arguments, QStringLiteral("create")))
        return 0;
    if (!parser.positionalArguments().isEmpty())
        throw ToolError(QStringLiteral("create takes no arguments, got \"%1\"")
                            .arg(parser.positionalArguments().first()),
                        ToolError::Kind::Usage);

    Request request;
    request.target = TargetOptions::resolve(parser);
    request.force = parser.isSet(QStringLiteral("force"));
    request.adminPassword = parser.value(QStringLiteral("admin-password"));
    // The length is counted in QString UTF-16 units.
    if (request.adminPassword.size() > maxPasswordLength)
        throw ToolError(QStringLiteral("--admin-password: at most %1 characters").arg(maxPasswordLength),
                        ToolError::Kind::Usage);

    if (request.target.backend == DbBackend::SQLite)
        createSqlite(request);
    else
        createPostgres(request);

    CommandLine::out(QStringLiteral("Created %1.").arg(TargetOptions::describe(request.target)));
    if (request.adminPassword.isEmpty())
        CommandLine::warning(QStringLiteral("the ADMIN operator has an empty password; set one before "
                                            "real use (create --admin-password, or the console's "
                                            "operators dialog)"));
    return 0;
}

void CreateCommand::fill(DbConnection &connection, const QString &adminPassword)
{
    const QStringList statements = connection.dialect().schemaStatements();
    for (const QString &statement : statements)
        connection.execute(statement);
    if (!adminPassword.isEmpty()) {
        // Exactly one row must change; zero means the schema statements inserted no ADMIN row.
        const int changed = connection.execute(
            QStringLiteral("UPDATE OPERADORES SET PASS = :pass WHERE NOMBRE = 'ADMIN'"),
            {{QStringLiteral("pass"), adminPassword}});
        if (changed != 1)
            throw ToolError(QStringLiteral("the creation script made no ADMIN operator"));
    }
    // The script and the programs must agree; never leave a database they cannot open.
    // A failing probe aborts a PostgreSQL transaction: the savepoint takes that back.
    const bool postgres = connection.params().backend == DbBackend::PostgreSQL;
    // Without the savepoint, a failed probe inside RequiredSchema::missing would abort the whole
    // PostgreSQL transaction and make the commit impossible.
    if (postgres)
        connection.execute(QStringLiteral("SAVEPOINT schema_check"));
    const QStringList missing = RequiredSchema::missing(connection);
    if (postgres)
        connection.execute(QStringLiteral("ROLLBACK TO SAVEPOINT schema_check"));
    if (!missing.isEmpty())
        throw ToolError(QStringLiteral("the creation script lacks %1").arg(missing.join(QStringLiteral(", "))));
}

void CreateCommand::createSqlite(const Request &request)
{
    const QFileInfo target(request.target.databaseFile);
    // These checks, and the creation of the parent folder, happen before anything is written.
    if (target.isDir())
        throw ToolError(QStringLiteral("%1 is a folder").arg(target.filePath()));
    if (target.exists() && !request.force)
        throw ToolError(QStringLiteral("%1 already exists (--force replaces it)").arg(target.filePath()));
    if (!QDir().mkpath(target.absolutePath()))
        throw ToolError(QStringLiteral("cannot create the folder %1").arg(target.absolutePath()));

    // Built aside and renamed over the target at the end: a failure leaves no half-made
    // database, and --force keeps the old one until the new one is complete.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                        + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        throw ToolError(QStringLiteral("cannot write in %1: %2").arg(target.absolutePath(), temp.errorString()));
    // Only its unique name is kept; the database connection opens the file itself.
    temp.close();
    {
        ConnectionParams params = request.target;
        params.databaseFile = temp.fileName();
        DbConnection connection;
        connection.setParams(params);
        connection.open();
        DbTransaction transaction(connection);
        fill(connection, request.adminPassword);
        transaction.commit();
        connection.close();
    }
    // A replaced file keeps its permissions. A new one gets owner read/write, group read and other
    // read.
    const QFile::Permissions permissions =
        target.exists() ? QFile::permissions(target.filePath())
                        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                              | QFile::ReadGroup | QFile::ReadOther;
    temp.setPermissions(permissions);
    // rename(2) replaces the target in one step.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                    QFile::encodeName(target.filePath()).constData())
        != 0)
        throw ToolError(QStringLiteral("cannot rename %1 to %2: %3")
                            .arg(temp.fileName(), target.filePath(), QString::fromLocal8Bit(std::strerror(errno))));
    // Reached only after a successful rename. If the rename fails, auto-removal is still on and
    // the temporary file is deleted.
    temp.setAutoRemove(false);
}

QStringList CreateCommand::existingPgTables(DbConnection &connection)
{
    QStringList ours;
    // Names are compared case-insensitively, and only within the current schema.
    for (const RequiredTable &table : RequiredSchema::tables())
        ours << table.name.toLower();
    QSqlQuery query = connection.run(QStringLiteral(
        "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
        "ORDER BY table_name"));
    QStringList found;
    while (query.next()) {
        const QString name = query.value(0).toString();
        // The name is kept as the server stores it, so the DROP below can quote it exactly.
        if (ours.contains(name.toLower()))
            found << name;
    }
    return found;
}

void CreateCommand::createPostgres(const Request &request)
{
    DbConnection connection;
    connection.setParams(request.target);
    connection.open();
    const QStringList existing = existingPgTables(connection);
    if (!existing.isEmpty() && !request.force)
        throw ToolError(QStringLiteral("%1 already holds Palvorin tables (%2); --force drops and re-creates them")
                            .arg(TargetOptions::describe(request.target), existing.join(QStringLiteral(", "))));

    // PostgreSQL changes its schema transactionally: all of it happens, or none.
    DbTransaction transaction(connection);
    // The script's "already exists, skipping" notices are no news to the administrator.
    connection.execute(QStringLiteral("SET LOCAL client_min_messages = warning"));
    if (request.force) {
        // This function is dropped along with the tables that --force replaces.
        connection.execute(QStringLiteral("DROP FUNCTION IF EXISTS dbo.DateOnly(timestamp)"));
        // The importers' positions refer to the log rows dropped here.
        connection.execute(QStringLiteral("DROP TABLE IF EXISTS palvorin_import_position"));
        for (const QString &table : existing) {
            QString quoted = table;
            // Doubling embedded double quotes keeps the name a single quoted identifier.
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            connection.execute(QStringLiteral("DROP TABLE \"%1\" CASCADE").arg(quoted));
        }
    }
    // It runs in the same transaction as the drops, so the old tables are removed only if the new
    // ones are complete.
    fill(connection, request.adminPassword);
    transaction.commit();
}

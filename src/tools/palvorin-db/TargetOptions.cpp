/*
 * Adds the --file and --pg options to a subcommand's parser and turns them into ConnectionParams.
 * resolve() picks PostgreSQL from --pg, or a SQLite file from --file or the program folder's
 * embedded database. resolveExisting() also requires that the file exist, and open() connects and
 * probes a SQLite file. Call addTo() before parsing and resolve() after. Option mistakes surface
 * as ToolError of kind Usage and exit 2.
 */
#include "TargetOptions.h"
#include "ToolError.h"

#include "config/ProgramFolder.h"
#include "db/DbConnection.h"
#include "db/DbError.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {
const QString fileOption = QStringLiteral("file");
const QString pgOption = QStringLiteral("pg");
}

void TargetOptions::addTo(QCommandLineParser &parser)
{
    parser.addOption({fileOption,
                      QStringLiteral("SQLite database file (default: the program folder's "
                                     "database/sql_plv_2009.db)."),
                      QStringLiteral("path")});
    parser.addOption({pgOption,
                      QStringLiteral("PostgreSQL database, as a libpq connection string "
                                     "(\"host=... port=... dbname=... user=... password=...\")."),
                      QStringLiteral("conninfo")});
}

ConnectionParams TargetOptions::resolve(const QCommandLineParser &parser)
{
    // Both options given is a usage error rather than one silently winning.
    if (parser.isSet(fileOption) && parser.isSet(pgOption))
        throw ToolError(QStringLiteral("--file and --pg exclude each other"), ToolError::Kind::Usage);
    if (parser.isSet(pgOption)) {
        try {
            // A conninfo that does not parse raises DbError, which is rewrapped as a usage error
            // prefixed "--pg: ".
            return ConnectionParams::fromPgConnInfo(parser.value(pgOption));
        } catch (const DbError &e) {
            throw ToolError(QStringLiteral("--pg: ") + e.message(), ToolError::Kind::Usage);
        }
    }
    ConnectionParams params;
    params.backend = DbBackend::SQLite;
    const QString file = parser.isSet(fileOption) ? parser.value(fileOption)
                                                  : ProgramFolder::embeddedDatabase();
    // A path of only spaces is rejected. Any other path is made absolute against the current
    // directory.
    if (file.trimmed().isEmpty())
        throw ToolError(QStringLiteral("--file needs a path"), ToolError::Kind::Usage);
    params.databaseFile = QFileInfo(file).absoluteFilePath();
    return params;
}

ConnectionParams TargetOptions::resolveExisting(const QCommandLineParser &parser)
{
    ConnectionParams params = resolve(parser);
    // Only a SQLite file can be checked here; a missing PostgreSQL database shows up when open()
    // connects.
    if (params.backend == DbBackend::SQLite && !QFileInfo(params.databaseFile).isFile())
        throw ToolError(QStringLiteral("no database file at %1 (palvorin-db create makes one)")
                            .arg(params.databaseFile));
    return params;
}

void TargetOptions::open(DbConnection &connection, const ConnectionParams &params)
{
    connection.setParams(params);
    // No create-if-missing, so opening never makes an empty database in place of the one meant.
    connection.setCreateIfMissing(false);
    connection.open();
    if (params.backend == DbBackend::SQLite) {
        try {
            // SQLite opens any file lazily; reading the schema version makes a file that is not a
            // database fail now. The DbError becomes a plain ToolError (exit 1) prefixed with the
            // path.
            connection.run(QStringLiteral("PRAGMA schema_version"));
        } catch (const DbError &e) {
            throw ToolError(params.databaseFile + QStringLiteral(": ") + e.message());
        }
    }
}

QString TargetOptions::describe(const ConnectionParams &params)
{
    if (params.backend == DbBackend::SQLite)
        return QStringLiteral("the database file ") + params.databaseFile;
    return QStringLiteral("the database ") + params.databaseText() + QStringLiteral(" on ")
           + params.serverText();
}

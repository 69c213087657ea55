#pragma once

#include "db/ConnectionParams.h"

class DbConnection;
class QCommandLineParser;

// The target options every database subcommand takes: --file PATH (SQLite, default the
// program folder's embedded database) or --pg "CONNINFO" (PostgreSQL).
class TargetOptions
{
public:
    static void addTo(QCommandLineParser &parser);
    static ConnectionParams resolve(const QCommandLineParser &parser);
    // For subcommands that work on an existing database: a SQLite file must be there
    // (opening a missing file would silently create an empty one).
    static ConnectionParams resolveExisting(const QCommandLineParser &parser);
    // Opens an existing database; a file that is not a SQLite database fails here with
    // SQLite's own message rather than as a list of missing tables later.
    static void open(DbConnection &connection, const ConnectionParams &params);
    // "the database file PATH" / "the PostgreSQL database NAME on SERVER"
    static QString describe(const ConnectionParams &params);
};

#pragma once

#include "DbBackend.h"

#include <QString>

// Everything needed to reach one database. Its textual form (toText/fromText) is the
// connection description that the login dialog builds and config-driven tools reuse:
//   "Provider=SQLite;Data Source=/path/sql_plv_2009.db;"
//   "Provider=PostgreSQL;Host=db;Port=5432;Database=sql_plv_2009;User ID=u;Password=p;"
//   "Provider=PostgreSQL;Host=db;Database=sql_plv_2009;Integrated Security=SSPI;"
//   "Provider=ODBC;Driver=FreeTDS;Server=host\instance;Database=d;UID=u;PWD=p;"
// Values holding ';' or '=' or surrounding spaces are written between double quotes
// (a double quote inside doubled). Keys match without regard to case; the usual synonyms
// are accepted ("Server"/"Data Source", "UID"/"User ID", "PWD"/"Password",
// "Initial Catalog"/"Database"), and "Provider=SQLOLEDB.1" means SQL Server.
struct ConnectionParams
{
    DbBackend backend{DbBackend::SQLite};
    QString databaseFile;   // SQLite: path of the file
    QString host;           // PostgreSQL host / socket dir; SQL Server "host", "host\instance" or "host,port"
    int port{0};            // 0 = the backend's default
    QString database;       // PostgreSQL / SQL Server database name
    bool osAuthentication{false}; // true: no password sent (peer / server's own rule)
    QString user;
    QString password;
    QString options;        // extra driver options (QSqlDatabase::setConnectOptions), ';' separated

    bool operator==(const ConnectionParams &) const = default;

    QString toText() const;
    static ConnectionParams fromText(const QString &text); // throws DbError on a malformed text
    // libpq-style "host=... port=... dbname=... user=... password=..." (palvorin-db --pg)
    static ConnectionParams fromPgConnInfo(const QString &conninfo); // throws DbError
    // Server and database texts shown to users (status bar, report header); never the password.
    QString serverText() const;
    QString databaseText() const;
    // SQL Server: the DSN-less ODBC string for FreeTDS (QODBC's database name).
    QString odbcConnectionString() const;
};

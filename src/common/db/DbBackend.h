#pragma once

enum class DbBackend {
    SQLite,     // the embedded "database file"
    PostgreSQL, // the database server
    SqlServer,  // SQL Server through ODBC/FreeTDS, for sites that keep theirs
};

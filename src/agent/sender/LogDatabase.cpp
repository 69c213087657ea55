#include "LogDatabase.h"

#include "db/DbError.h"

ConnectionParams LogDatabase::params(const QString &database, const QString &password)
{
    ConnectionParams params;
    if (database.startsWith(u"sqlite:")) {
        params.backend = DbBackend::SQLite;
        params.databaseFile = database.sliced(7);
        if (params.databaseFile.isEmpty())
            throw DbError(QStringLiteral("Database=sqlite: names no file"));
    } else if (database.startsWith(u"postgresql:")) {
        params = ConnectionParams::fromPgConnInfo(database.sliced(11));
        params.backend = DbBackend::PostgreSQL;
    } else {
        throw DbError(QStringLiteral("Database must be sqlite:PATH or postgresql:CONNINFO, not \"%1\"").arg(database));
    }
    if (!password.isEmpty())
        params.password = password;
    return params;
}

/*
 * Each DbConnection owns one QSqlDatabase registration under its own name and rebuilds it from
 * ConnectionParams whenever open() runs. open() picks the Qt driver for the backend, applies the
 * backend's settings (SQLite busy timeout, PostgreSQL connect timeout, the ODBC string and login
 * timeout), and unregisters the name again when opening fails. run() carries the statements:
 * execute() and supportsReturning() go through it, and it opens on demand, binds ":name"
 * placeholders from a map, turns null texts and SQLite timestamps into the stored form, and throws
 * DbError on failure. Transactions use the same named connection.
 */
#include "DbConnection.h"

#include "DbError.h"
#include "DbLog.h"
#include "SqlPlaceholders.h"
#include "SqliteDialect.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QVersionNumber>

#include <atomic>

namespace {

// Milliseconds a SQLite connection waits on a file locked by another writer before the statement
// fails.
constexpr int sqliteBusyTimeoutMs = 10000;
// Seconds allowed to reach a server; used as PostgreSQL's connect_timeout and as the ODBC login
// timeout.
constexpr int connectTimeoutSeconds = 15;

// The empty fallback is reached only for a value outside the three cases; open() then finds no
// such driver and throws.
QString driverName(DbBackend backend)
{
    switch (backend) {
    case DbBackend::SQLite:
        return QStringLiteral("QSQLITE");
    case DbBackend::PostgreSQL:
        return QStringLiteral("QPSQL");
    case DbBackend::SqlServer:
        return QStringLiteral("QODBC");
    }
    return {};
}

// An empty side is dropped so no stray ';' appears: ("A=1", "") gives "A=1", ("A=1", "B=2") gives
// "A=1;B=2".
QString joinOptions(const QString &a, const QString &b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + QLatin1Char(';') + b;
}

} // namespace

DbConnection::DbConnection()
{
    // Shared by all instances so each object gets a distinct registration name ("palvorin-db-1",
    // "palvorin-db-2", ...) and two objects never share one QSqlDatabase; atomic so constructors
    // on different threads still get distinct numbers.
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("palvorin-db-%1").arg(++counter);
}

DbConnection::~DbConnection()
{
    close();
}

void DbConnection::setParams(const ConnectionParams &params)
{
    // New parameters only take effect on the next open(), so the old connection is dropped first.
    close();
    m_params = params;
    // The cached answer depends on the database (the SQLite version), so it is asked again after a
    // change.
    m_returning = -1;
}

bool DbConnection::isOpen() const
{
    // The name is checked first so an object that was never opened does not look up an
    // unregistered connection; passing false keeps database() from opening it.
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

void DbConnection::open()
{
    if (isOpen())
        return;
    // Drops a registration that exists but is closed, so addDatabase below does not meet a name
    // already in use.
    close();
    const QString driver = driverName(m_params.backend);
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw DbError(QStringLiteral("The database driver %1 is not installed").arg(driver));
    // Qt's SQLite driver creates a missing file when opening, so with creation turned off the
    // check has to come before it.
    if (m_params.backend == DbBackend::SQLite && !m_createIfMissing && !QFileInfo::exists(m_params.databaseFile))
        throw DbError(QStringLiteral("The database file %1 does not exist").arg(m_params.databaseFile));

    // Stays a null QString on success; any text, even an empty one, marks a failure. The
    // QSqlDatabase copy lives in the inner block so it is destroyed before removeDatabase below
    // runs.
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_name);
        switch (m_params.backend) {
        case DbBackend::SQLite:
            db.setDatabaseName(m_params.databaseFile);
            // Programs sharing the file wait for each other's writes instead of failing.
            db.setConnectOptions(joinOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(sqliteBusyTimeoutMs),
                                             m_params.options));
            break;
        case DbBackend::PostgreSQL: {
            db.setHostName(m_params.host);
            // A port of 0 or less leaves the driver's default port.
            if (m_params.port > 0)
                db.setPort(m_params.port);
            db.setDatabaseName(m_params.database);
            db.setUserName(m_params.user);
            // With OS authentication no password is set and the server applies its own rule.
            if (!m_params.osAuthentication)
                db.setPassword(m_params.password);
            QString options = m_params.options;
            // A timeout in the user's options wins (plain substring test); otherwise one is put in
            // front, so "sslmode=require" becomes "connect_timeout=15;sslmode=require".
            if (!options.contains(QStringLiteral("connect_timeout")))
                options = joinOptions(QStringLiteral("connect_timeout=%1").arg(connectTimeoutSeconds), options);
            db.setConnectOptions(options);
            break;
        }
        case DbBackend::SqlServer:
            // For QODBC the database name carries the whole DSN-less connection string.
            db.setDatabaseName(m_params.odbcConnectionString());
            db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(connectTimeoutSeconds));
            break;
        }
        if (!db.open())
            error = errorText(db.lastError());
        else if (m_params.backend == DbBackend::SQLite) {
            QString upgradeError;
            // A failed upgrade only logs a warning: the connection stays open and timestamps keep
            // their stored form.
            if (!SqliteDialect::upgradeTimestamps(db, &upgradeError))
                qCWarning(lcDb, "Timestamps of %s stay as stored (the file could not be upgraded): %s",
                          qPrintable(m_params.databaseFile), qPrintable(upgradeError));
        }
    }
    if (!error.isNull()) {
        // Unregisters the failed connection so the next open() starts from a fresh addDatabase.
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(error.isEmpty() ? QStringLiteral("Cannot open the database") : error);
    }
}

void DbConnection::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        // The copy must be gone before removeDatabase, hence the inner block.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase DbConnection::database()
{
    // Callers may skip open(); a connection that cannot be opened surfaces here as DbError.
    open();
    return QSqlDatabase::database(m_name, false);
}

bool DbConnection::supportsReturning()
{
    // Worked out once per parameter set and kept in m_returning until setParams() resets it.
    if (m_returning < 0) {
        if (m_params.backend == DbBackend::SQLite) {
            // RETURNING came with SQLite 3.35.
            QSqlQuery q = run(QStringLiteral("SELECT sqlite_version()"));
            // A missing or unparsable version gives a null QVersionNumber, which compares below
            // 3.35; "3.34.1" gives 0, "3.45.0" gives 1.
            const QVersionNumber version =
                q.next() ? QVersionNumber::fromString(q.value(0).toString()) : QVersionNumber();
            m_returning = version >= QVersionNumber(3, 35) ? 1 : 0;
        } else {
            // PostgreSQL and SQL Server take their form from the dialect's insertReturning.
            m_returning = 1;
        }
    }
    return m_returning == 1;
}

int DbConnection::execute(const QString &sql, const QVariantMap &params)
{
    // Qt reports -1 when the driver cannot tell how many rows changed.
    return run(sql, params).numRowsAffected();
}

const QVariant &DbConnection::parameterValue(const QVariantMap &params, const QString &name)
{
    // The exact name is tried first; only when it is missing is the map scanned, and the first
    // case-insensitive hit in key order wins: with keys "ID" and "Id", the name "id" gets "ID",
    // since uppercase sorts first.
    auto it = params.constFind(name);
    if (it == params.constEnd()) {
        for (it = params.constBegin(); it != params.constEnd(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                break;
        }
    }
    if (it == params.constEnd())
        throw DbError(QStringLiteral("No value given for the parameter :%1").arg(name));
    // The reference points into params and is valid only while the caller's map lives.
    return it.value();
}

QSqlQuery DbConnection::run(const QString &sql, const QVariantMap &params)
{
    QSqlQuery query(database());
    // Rows are read once from front to back, so the driver need not keep them for scrolling back.
    query.setForwardOnly(true);
    const QStringList names = placeholderNames(sql);
    bool ok = false;
    // Text without placeholders runs without prepare().
    if (names.isEmpty()) {
        ok = query.exec(sql);
    } else {
        if (!query.prepare(sql))
            throw DbError(errorText(query.lastError()));
        // names holds each placeholder once, so each distinct name gets one lookup and one
        // bindValue.
        for (const QString &name : names) {
            QVariant value = parameterValue(params, name);
            // Qt sends a null QString as SQL NULL: an empty text is meant (NULL is QVariant()).
            if (value.metaType().id() == QMetaType::QString && value.toString().isNull())
                value = QVariant(QStringLiteral(""));
            // The SQLite driver would write the ISO form with 'T': store the blank form.
            if (m_params.backend == DbBackend::SQLite && value.metaType().id() == QMetaType::QDateTime) {
                const QDateTime when = value.toDateTime();
                // Milliseconds are written only when present, so whole seconds keep the shorter
                // form that toDateTime() also reads.
                value = when.toString(when.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                         : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            }
            query.bindValue(QLatin1Char(':') + name, value);
        }
        ok = query.exec();
    }
    // Prepared and direct execution fail the same way: DbError with errorText().
    if (!ok)
        throw DbError(errorText(query.lastError()));
    return query;
}

void DbConnection::beginTransaction()
{
    // database() opens the connection when needed, so a transaction can start on a closed
    // connection.
    QSqlDatabase db = database();
    if (!db.transaction())
        throw DbError(errorText(db.lastError()));
}

void DbConnection::commit()
{
    QSqlDatabase db = database();
    if (!db.commit())
        throw DbError(errorText(db.lastError()));
}

void DbConnection::rollback()
{
    // With no open connection there is nothing to undo, so rollback returns without opening one.
    if (!isOpen())
        return;
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.rollback())
        throw DbError(errorText(db.lastError()));
}

QStringList DbConnection::placeholderNames(const QString &sql)
{
    QStringList names;
    // Duplicates are compared without regard to case and the first spelling is kept: ":a, :A, :b"
    // gives ["a", "b"].
    for (const SqlPlaceholder &p : SqlPlaceholders::find(sql, true))
        if (!names.contains(p.name, Qt::CaseInsensitive))
            names << p.name;
    return names;
}

QString DbConnection::errorText(const QSqlError &error)
{
    // The database's message is preferred, then the driver's, then a fixed text, so the result is
    // never empty.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Unknown database error");
    return text;
}

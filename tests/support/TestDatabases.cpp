/*
 * Hands tests empty or schema-ready databases on SQLite or PostgreSQL, and says whether a backend
 * can be tested. empty() names each new database from one running counter: a file in the temporary
 * folder, or a per-process database in the cluster. fresh() builds on empty() by running
 * createSchema. The PostgreSQL cluster is started once, lazily, by startPostgres, which empty()
 * also calls. available, skipUnless and skipReason share one rule, so PostgreSQL is skipped only
 * when the developer asked for it.
 */
#include "TestDatabases.h"

#include "db/DbConnection.h"
#include "db/DbError.h"

#include <QTest>

TestDatabases::TestDatabases()
    : m_dir{std::make_unique<QTemporaryDir>()}
{
}

TestDatabases::~TestDatabases() = default;

bool TestDatabases::startPostgres()
{
    // m_pgTried makes this try at most once per object, so a cluster that failed is not retried
    // and its error stays for skipReason.
    if (!m_pgTried) {
        m_pgTried = true;
        m_cluster.start();
    }
    return m_cluster.isRunning();
}

bool TestDatabases::available(DbBackend backend) const
{
    switch (backend) {
    case DbBackend::SQLite:
        return true;
    case DbBackend::PostgreSQL:
        // A cluster that did not start still counts as available unless a skip was requested, so
        // the test goes on to empty(), which records a failure.
        return m_cluster.isRunning() || !PgTestCluster::skipRequested();
    case DbBackend::SqlServer:
        return false;
    }
    return false;
}

bool TestDatabases::skipUnless(DbBackend backend) const
{
    if (available(backend))
        return false;
    QTest::qSkip(qPrintable(skipReason(backend)), __FILE__, __LINE__);
    return true;
}

QString TestDatabases::skipReason(DbBackend backend) const
{
    switch (backend) {
    case DbBackend::SQLite:
        return {};
    case DbBackend::PostgreSQL:
        if (PgTestCluster::skipRequested())
            return QStringLiteral("PostgreSQL tests skipped on request (%1=1)").arg(QLatin1String(PgTestCluster::SkipVariable));
        if (!m_pgTried)
            return QStringLiteral("PostgreSQL test cluster not started (call startPostgres in initTestCase)");
        return QStringLiteral("The PostgreSQL test cluster did not start (set %1=1 to skip these tests): ")
                   .arg(QLatin1String(PgTestCluster::SkipVariable))
            + m_cluster.errorString();
    case DbBackend::SqlServer:
        return QStringLiteral("No SQL Server to test against");
    }
    return {};
}

ConnectionParams TestDatabases::empty(DbBackend backend)
{
    // One counter serves both backends, so after test1.db the next PostgreSQL database is test2
    // under the cluster's prefix.
    ++m_counter;
    ConnectionParams p;
    switch (backend) {
    case DbBackend::SQLite:
        p.backend = DbBackend::SQLite;
        p.databaseFile = m_dir->filePath(QStringLiteral("test%1.db").arg(m_counter));
        break;
    case DbBackend::PostgreSQL: {
        startPostgres();
        if (!m_cluster.isRunning()) {
            // Recorded as the test's failure with its reason; the exception then ends the test.
            QTest::qFail(qPrintable(skipReason(backend)), __FILE__, __LINE__);
            // qFail only records the result; the throw stops the caller before it uses parameters
            // that reach no server.
            throw DbError(skipReason(backend));
        }
        const QString name = m_cluster.databaseName(QStringLiteral("test%1").arg(m_counter));
        m_cluster.createDatabase(name);
        p = m_cluster.params(name);
        break;
    }
    case DbBackend::SqlServer:
        throw DbError(skipReason(backend));
    }
    return p;
}

ConnectionParams TestDatabases::fresh(DbBackend backend)
{
    const ConnectionParams p = empty(backend);
    DbConnection connection;
    connection.setParams(p);
    createSchema(connection);
    return p;
}

void TestDatabases::createSchema(DbConnection &connection)
{
    const QStringList statements = connection.dialect().schemaStatements();
    // A failing statement rolls back all earlier ones, so the schema is created whole or not at
    // all, and the DbError still reaches the caller.
    connection.beginTransaction();
    try {
        for (const QString &statement : statements)
            connection.execute(statement);
        connection.commit();
    } catch (const DbError &) {
        connection.rollback();
        throw;
    }
}

void TestDatabases::addBackendColumn()
{
    // SqlServer gets no row, as available() never offers it.
    QTest::addColumn<DbBackend>("backend");
    QTest::newRow("SQLite") << DbBackend::SQLite;
    QTest::newRow("PostgreSQL") << DbBackend::PostgreSQL;
}

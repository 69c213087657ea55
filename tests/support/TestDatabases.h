#pragma once

#include "PgTestCluster.h"
#include "db/ConnectionParams.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

class DbConnection;

// Fresh databases with the schema created, for tests: a new SQLite file, or a new database
// in the PostgreSQL test cluster, reached on first use (the run's shared cluster under ctest,
// else one started for this executable: keep one TestDatabases in the test object).
//
//   void initTestCase() { m_dbs.startPostgres(); }
//   void someTest_data() { TestDatabases::addBackendColumn(); }
//   void someTest() {
//       QFETCH(DbBackend, backend);
//       REQUIRE_BACKEND(m_dbs, backend);
//       DbConnection db; db.setParams(m_dbs.fresh(backend)); ...
//
// PostgreSQL counts as available unless the developer asked to skip it
// (PALVORIN_SKIP_POSTGRES=1): a cluster that does not start fails the tests that need it,
// with the reason, instead of skipping them unseen.
class TestDatabases
{
public:
    TestDatabases();
    ~TestDatabases();

    bool startPostgres();                         // false: see skipReason
    bool available(DbBackend backend) const;
    QString skipReason(DbBackend backend) const;
    // Marks the running test skipped with the reason and returns true when backend cannot be
    // tested here; the caller then returns (REQUIRE_BACKEND does both).
    bool skipUnless(DbBackend backend) const;
    PgTestCluster &cluster() { return m_cluster; }

    // A new database with the schema (and its seed rows) created. Throws DbError.
    ConnectionParams fresh(DbBackend backend);
    // A new empty database without the schema.
    ConnectionParams empty(DbBackend backend);

    // Runs the creation script of the connection's backend in one transaction.
    static void createSchema(DbConnection &connection);
    // QTest data: a column "backend" (DbBackend) with rows "SQLite" and "PostgreSQL".
    static void addBackendColumn();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    PgTestCluster m_cluster;
    bool m_pgTried{false};
    int m_counter{0};
};

// Ends the running test function as skipped, with the reason, unless backend can be tested.
#define REQUIRE_BACKEND(dbs, backend)                                                                                  \
    do {                                                                                                               \
        if ((dbs).skipUnless(backend))                                                                                 \
            return;                                                                                                    \
    } while (false)

Q_DECLARE_METATYPE(DbBackend)

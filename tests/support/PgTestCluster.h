#pragma once

#include "db/ConnectionParams.h"

#include <QString>
#include <QStringList>
#include <QTest>
#include <QTemporaryDir>
#include <memory>

// A throwaway PostgreSQL cluster for tests: initdb into a temporary folder, started on a
// free loopback port of its own (never the machine's 5432), trust authentication, no fsync.
// Stopped and deleted by the destructor.
//
// Under ctest one cluster serves the whole run: the postgres/start fixture starts it with
// startShared() and writes its facts to the file that PALVORIN_PG_CLUSTER_FILE names, and
// start() in a test program attaches to it instead of running initdb again. Each program then
// names its databases through databaseName(), so that programs running side by side never
// meet, and drops them when done. A test program run by hand starts a cluster of its own.
class PgTestCluster
{
public:
    PgTestCluster();
    ~PgTestCluster();
    PgTestCluster(const PgTestCluster &) = delete;
    PgTestCluster &operator=(const PgTestCluster &) = delete;

    // Initialises and starts the cluster; false with errorString() set when PostgreSQL is not
    // installed or does not start. A test fails then: it skips only when the developer asked
    // for that with PALVORIN_SKIP_POSTGRES=1 (start() does not even try).
    bool start();
    static bool skipRequested();
    static constexpr auto SkipVariable = "PALVORIN_SKIP_POSTGRES";
    static constexpr auto ClusterFileVariable = "PALVORIN_PG_CLUSTER_FILE";

    // The run's shared cluster: started, its facts written to factsFile, and left running
    // after this object is gone (stopShared ends it).
    bool startShared(const QString &factsFile);
    // Stops and deletes the cluster factsFile describes; true when there is none.
    static bool stopShared(const QString &factsFile, QString &error);
    bool isShared() const { return m_attached; }
    bool isRunning() const { return m_running; }
    QString errorString() const { return m_error; }

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_port; }
    QString superUser() const { return QStringLiteral("postgres"); }

    // A login role that must give its password over TCP (scram-sha-256), while every other
    // role keeps trust authentication. Throws DbError.
    void addPasswordRole(const QString &role, const QString &password);

    // A database name of this program's own: base with a prefix unique to the process.
    QString databaseName(const QString &base);
    // Creates an empty database (throws DbError on failure). On a shared cluster the
    // destructor drops the databases created here.
    void createDatabase(const QString &name);
    void dropDatabase(const QString &name);
    // Parameters reaching database name as the superuser (no password: trust).
    ConnectionParams params(const QString &database) const;

    // The folder holding initdb and pg_ctl, or empty when PostgreSQL is not installed.
    static QString findBinDir();

private:
    bool runTool(const QString &tool, const QStringList &arguments, int timeoutMs);
    bool startOwn();
    bool attach(const QString &factsFile);
    bool readFacts(const QString &factsFile);
    void stop();
    void startWatchdog(qint64 ownerPid);
    void adminStatement(const QString &sql);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_rootPath;
    QString m_binDir;
    QString m_dataDir;
    int m_port{0};
    bool m_asPostgresUser{false};
    bool m_running{false};
    bool m_attached{false};   // someone else's cluster: never stopped here
    bool m_released{false};   // started here for the run, left running
    QStringList m_created;
    QStringList m_roles;
    QString m_namePrefix;
    QString m_error;
};

// Starts cluster, or ends the running test function: skipped when the developer asked for
// that (PALVORIN_SKIP_POSTGRES=1), failed with the reason otherwise.
#define REQUIRE_PG_CLUSTER(cluster)                                                                                    \
    do {                                                                                                               \
        if (!(cluster).start() && PgTestCluster::skipRequested())                                                      \
            QSKIP(qPrintable((cluster).errorString()));                                                                \
        QVERIFY2((cluster).isRunning(),                                                                                \
                 qPrintable(QStringLiteral("The PostgreSQL test cluster did not start: ") + (cluster).errorString())); \
    } while (false)

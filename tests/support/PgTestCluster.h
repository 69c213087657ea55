#pragma once

#include "db/ConnectionParams.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A throwaway PostgreSQL cluster for tests: initdb into a temporary folder, started on a
// free loopback port of its own (never the machine's 5432), trust authentication, no fsync.
// Stopped and deleted by the destructor. Start one per test executable.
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
    bool isRunning() const { return m_running; }
    QString errorString() const { return m_error; }

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_port; }
    QString superUser() const { return QStringLiteral("postgres"); }

    // A login role that must give its password over TCP (scram-sha-256), while every other
    // role keeps trust authentication. Throws DbError.
    void addPasswordRole(const QString &role, const QString &password);

    // Creates an empty database (throws DbError on failure).
    void createDatabase(const QString &name);
    void dropDatabase(const QString &name);
    // Parameters reaching database name as the superuser (no password: trust).
    ConnectionParams params(const QString &database) const;

    // The folder holding initdb and pg_ctl, or empty when PostgreSQL is not installed.
    static QString findBinDir();

private:
    bool runTool(const QString &tool, const QStringList &arguments, int timeoutMs);
    void stop();
    void startWatchdog();
    void adminStatement(const QString &sql);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_binDir;
    QString m_dataDir;
    int m_port{0};
    bool m_asPostgresUser{false};
    bool m_running{false};
    QString m_error;
};

/*
 * Provides a disposable PostgreSQL server for tests. start attaches to a shared cluster described
 * by the facts file that ClusterFileVariable names, or else starts one of its own with startOwn
 * (initdb, a written configuration, pg_ctl) and leaves a watchdog that cleans up if this process
 * dies. startShared writes that facts file (port, folder, binary folder, runuser flag), readFacts
 * reads it back, and stopShared stops the server it describes. While attached, the databases and
 * roles this object creates are tracked, so stop drops only those; for a cluster it owns, stop
 * shuts the server down and removes its folder unless it was released.
 */
#include "PgTestCluster.h"

#include "db/DbConnection.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QVersionNumber>

#include <unistd.h>

namespace {

// Time limits in milliseconds for initdb and for each pg_ctl start or stop.
constexpr int initdbTimeoutMs = 120000;
constexpr int startTimeoutMs = 90000;
constexpr int startAttempts = 3;

// Binding port 0 lets the system pick a free loopback port, which is released when the server
// object goes away. Another process may take the port before PostgreSQL binds it; startOwn then
// tries again with a new port.
int freeLoopbackPort()
{
    QTcpServer server;
    // A return of 0 means no port could be had.
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

} // namespace

PgTestCluster::PgTestCluster() = default;

PgTestCluster::~PgTestCluster()
{
    stop();
}

QString PgTestCluster::findBinDir()
{
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    QVersionNumber bestVersion;
    // Keeps the highest-version folder that has both initdb and pg_ctl; with folders 13 and 16
    // present, 16/bin is returned. The result is empty when none qualifies.
    for (const QString &entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString bin = root.filePath(entry + QStringLiteral("/bin"));
        if (!QFileInfo::exists(bin + QStringLiteral("/initdb")) || !QFileInfo::exists(bin + QStringLiteral("/pg_ctl")))
            continue;
        const QVersionNumber version = QVersionNumber::fromString(entry);
        if (best.isEmpty() || version > bestVersion) {
            best = bin;
            bestVersion = version;
        }
    }
    return best;
}

bool PgTestCluster::runTool(const QString &tool, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    // Merged channels let a failure message carry both the tool's output and its errors.
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString program = m_binDir + QLatin1Char('/') + tool;
    if (m_asPostgresUser) {
        // The server refuses to run as root.
        process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                             QStringLiteral("--"), program} + arguments);
    } else {
        process.start(program, arguments);
    }
    // On timeout the process is killed and waited for, and whatever it printed goes into m_error.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        m_error = tool + QStringLiteral(" did not finish: ") + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    // A crash and a non-zero exit code are both failures.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = tool + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll()).trimmed();
        return false;
    }
    return true;
}

bool PgTestCluster::skipRequested()
{
    // Any non-zero integer value requests the skip; an unset or non-numeric value reads as 0.
    return qEnvironmentVariableIntValue(SkipVariable) != 0;
}

bool PgTestCluster::start()
{
    // A second call on a running cluster does nothing.
    if (m_running)
        return true;
    if (skipRequested()) {
        m_error = QStringLiteral("PostgreSQL tests skipped on request (%1=1)").arg(QLatin1String(SkipVariable));
        return false;
    }
    const QString shared = qEnvironmentVariable(ClusterFileVariable);
    // The shared cluster is used only when its facts file exists; otherwise this process starts
    // its own.
    if (!shared.isEmpty() && QFileInfo::exists(shared))
        return attach(shared);
    // Run by hand, or the run left the shared cluster out: start one of our own.
    if (!startOwn())
        return false;
    // The watchdog follows this process, which owns the server.
    startWatchdog(QCoreApplication::applicationPid());
    return true;
}

bool PgTestCluster::startOwn()
{
    if (skipRequested()) {
        m_error = QStringLiteral("PostgreSQL tests skipped on request (%1=1)").arg(QLatin1String(SkipVariable));
        return false;
    }
    m_binDir = findBinDir();
    if (m_binDir.isEmpty()) {
        m_error = QStringLiteral("PostgreSQL is not installed (no initdb under /usr/lib/postgresql/*/bin)");
        return false;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        m_error = QStringLiteral("The Qt PostgreSQL driver (QPSQL) is not installed");
        return false;
    }
    // Running as root switches every tool call to runuser -u postgres.
    m_asPostgresUser = ::geteuid() == 0;
    if (m_asPostgresUser && QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty()) {
        m_error = QStringLiteral("Running as root without runuser: cannot start PostgreSQL");
        return false;
    }

    // QTemporaryDir replaces the XXXXXX with random characters, and it removes the folder when
    // reset or destroyed.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/palvorin-pg-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("Cannot create a temporary folder: ") + m_dir->errorString();
        return false;
    }
    m_rootPath = m_dir->path();
    m_dataDir = m_rootPath + QStringLiteral("/data");
    if (m_asPostgresUser) {
        QProcess chown;
        // Only the root folder changes owner; the data folder does not exist yet, and initdb
        // creates it as postgres.
        chown.start(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), m_rootPath});
        if (!chown.waitForFinished() || chown.exitCode() != 0) {
            m_error = QStringLiteral("Cannot hand the temporary folder to the postgres user (is there one?)");
            return false;
        }
    }

    // initdb sets trust authentication and a fixed superuser name, skips syncing, and uses UTF8
    // with the C.UTF-8 locale.
    if (!runTool(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), m_dataDir, QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-U"),
                  superUser(), QStringLiteral("--no-sync"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--locale=C.UTF-8")},
                 initdbTimeoutMs))
        return false;

    // Up to three attempts, each with a new port; the configuration file is truncated and
    // rewritten on every attempt.
    for (int attempt = 0; attempt < startAttempts && !m_running; ++attempt) {
        m_port = freeLoopbackPort();
        if (m_port == 0) {
            m_error = QStringLiteral("No free loopback port");
            return false;
        }
        QFile conf(m_dataDir + QStringLiteral("/postgresql.auto.conf"));
        if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_error = QStringLiteral("Cannot write ") + conf.fileName();
            return false;
        }
        conf.write(QStringLiteral("port = %1\n"
                                  "listen_addresses = '127.0.0.1'\n"
                                  "unix_socket_directories = '%2'\n"
                                  "fsync = off\n"
                                  "synchronous_commit = off\n"
                                  "full_page_writes = off\n"
                                  "shared_buffers = 16MB\n"
                                  "max_connections = 40\n")
                       .arg(m_port)
                       .arg(m_rootPath)
                       .toUtf8());
        conf.close();
        // -w makes pg_ctl wait, up to 60 s, until the server accepts connections.
        m_running = runTool(QStringLiteral("pg_ctl"),
                            {QStringLiteral("-D"), m_dataDir, QStringLiteral("-l"), m_rootPath + QStringLiteral("/log"),
                             QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
                            startTimeoutMs);
        // On a failed start the last 2000 bytes of the server log are added to the error.
        if (!m_running) {
            QFile log(m_rootPath + QStringLiteral("/log"));
            if (log.open(QIODevice::ReadOnly))
                m_error += QStringLiteral("\n") + QString::fromLocal8Bit(log.readAll().right(2000));
        }
    }
    return m_running;
}

// Should the owner process die without stopping the cluster (crash, ctest timeout),
// a detached watchdog stops the server and removes its folder.
void PgTestCluster::startWatchdog(qint64 ownerPid)
{
    // The pg_ctl path is quoted and, for root, prefixed with runuser.
    const QString pgCtl = (m_asPostgresUser ? QStringLiteral("runuser -u postgres -- ") : QString())
        + QLatin1Char('"') + m_binDir + QStringLiteral("/pg_ctl\"");
    // The folder path arrives as $0. The script polls once a second while the owner process exists
    // (kill -0); if the folder is still there afterwards, it stops the server immediately and
    // deletes the folder.
    const QString script = QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done; "
                                          "if [ -d \"$0\" ]; then %2 -D \"$0/data\" -m immediate stop >/dev/null 2>&1; "
                                          "rm -rf \"$0\"; fi")
                               .arg(ownerPid)
                               .arg(pgCtl);
    // No inherited output: ctest waits until every holder of a test's output has closed it.
    QProcess watchdog;
    watchdog.setProgram(QStringLiteral("sh"));
    watchdog.setArguments({QStringLiteral("-c"), script, m_rootPath});
    watchdog.setStandardInputFile(QProcess::nullDevice());
    watchdog.setStandardOutputFile(QProcess::nullDevice());
    watchdog.setStandardErrorFile(QProcess::nullDevice());
    // Started detached, so it outlives both this QProcess object and the owner process.
    watchdog.startDetached();
}

void PgTestCluster::stop()
{
    if (m_attached) {
        // The shared cluster outlives this program: drop only what it created.
        const QStringList created = m_created;
        for (const QString &name : created) {
            try {
                dropDatabase(name);
            } catch (const DbError &e) {
                qWarning("Cannot drop test database %s: %s", qPrintable(name), qPrintable(e.message()));
            }
        }
        // Each failed drop only logs a warning, so the remaining databases and roles are still
        // tried.
        for (const QString &role : std::as_const(m_roles)) {
            try {
                adminStatement(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(role));
            } catch (const DbError &e) {
                qWarning("Cannot drop test role %s: %s", qPrintable(role), qPrintable(e.message()));
            }
        }
        m_created.clear();
        m_roles.clear();
        m_running = false;
        m_attached = false;
        return;
    }
    // A released cluster is left running for stopShared to stop.
    if (m_running && !m_released) {
        runTool(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), m_dataDir, QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
                 QStringLiteral("stop")},
                startTimeoutMs);
        m_running = false;
    }
    // Removes the temporary folder unless startShared turned auto-removal off.
    m_dir.reset();
}

ConnectionParams PgTestCluster::params(const QString &database) const
{
    ConnectionParams p;
    p.backend = DbBackend::PostgreSQL;
    p.host = host();
    p.port = m_port;
    p.database = database;
    p.user = superUser();
    // OS authentication with the superuser works because initdb set trust authentication.
    p.osAuthentication = true;
    return p;
}

void PgTestCluster::adminStatement(const QString &sql)
{
    // Throws, and does not return an error, when no cluster runs; the message includes the last
    // start error.
    if (!m_running)
        throw DbError(QStringLiteral("The PostgreSQL test cluster is not running: ") + m_error);
    DbConnection admin;
    // Each statement uses a new connection to the built-in postgres database.
    admin.setParams(params(QStringLiteral("postgres")));
    admin.execute(sql);
}

void PgTestCluster::addPasswordRole(const QString &role, const QString &password)
{
    QString quoted = password;
    // Single quotes are doubled for the SQL literal, so the password it's fine becomes it''s fine.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    adminStatement(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2'").arg(role, quoted));
    m_roles.append(role);
    // The first matching line decides: this role's line goes before initdb's trust lines.
    QFile hba(m_dataDir + QStringLiteral("/pg_hba.conf"));
    if (!hba.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Cannot read ") + hba.fileName());
    // The whole file is read and then written back with one new line in front of it.
    const QByteArray rest = hba.readAll();
    hba.close();
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(QStringLiteral("Cannot write ") + hba.fileName());
    // The role must authenticate with a SCRAM password, and only from 127.0.0.1.
    hba.write("host all \"" + role.toUtf8() + "\" 127.0.0.1/32 scram-sha-256\n" + rest);
    hba.close();
    // Reloading the configuration makes the new pg_hba.conf line take effect without a restart.
    adminStatement(QStringLiteral("SELECT pg_reload_conf()"));
}

void PgTestCluster::createDatabase(const QString &name)
{
    adminStatement(QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
    m_created.append(name);
}

void PgTestCluster::dropDatabase(const QString &name)
{
    // WITH (FORCE) ends other sessions on the database, so the drop does not wait on open
    // connections.
    adminStatement(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
    m_created.removeAll(name);
}

// The prefix is built once per object and reused; with process id 4321 and random value 175 it is
// p4321_00af_, so base test gives p4321_00af_test.
QString PgTestCluster::databaseName(const QString &base)
{
    if (m_namePrefix.isEmpty()) {
        // Programs run side by side in one shared cluster: the process id keeps their names
        // apart, the random part keeps them apart from a crashed earlier run's leftovers.
        m_namePrefix = QStringLiteral("p%1_%2_")
                           .arg(QCoreApplication::applicationPid())
                           .arg(QRandomGenerator::global()->bounded(0x10000), 4, 16, QLatin1Char('0'));
    }
    return m_namePrefix + base;
}

bool PgTestCluster::attach(const QString &factsFile)
{
    if (!readFacts(factsFile))
        return false;
    m_attached = true;
    m_running = true;
    return true;
}

bool PgTestCluster::readFacts(const QString &factsFile)
{
    QFile file(factsFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_error = QStringLiteral("Cannot read the shared cluster's file ") + factsFile;
        return false;
    }
    QHash<QString, QString> facts;
    // Reads key=value lines; a line without = or starting with = is skipped, and a repeated key
    // keeps its last value.
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            facts.insert(line.left(equals), line.mid(equals + 1));
    }
    // A missing or non-numeric port reads as 0, which the check below rejects.
    m_port = facts.value(QStringLiteral("port")).toInt();
    m_rootPath = facts.value(QStringLiteral("dir"));
    m_binDir = facts.value(QStringLiteral("bin"));
    m_asPostgresUser = facts.value(QStringLiteral("runuser")) == QLatin1String("1");
    m_dataDir = m_rootPath + QStringLiteral("/data");
    if (m_port <= 0 || m_rootPath.isEmpty() || m_binDir.isEmpty()) {
        m_error = QStringLiteral("The shared cluster's file %1 is incomplete").arg(factsFile);
        return false;
    }
    return true;
}

bool PgTestCluster::startShared(const QString &factsFile)
{
    // An old facts file is removed first, so a failed start leaves none behind.
    QFile::remove(factsFile);
    if (!startOwn())
        return false;
    QFile file(factsFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        m_error = QStringLiteral("Cannot write ") + factsFile;
        return false;   // the destructor stops the cluster
    }
    file.write(QStringLiteral("port=%1\ndir=%2\nbin=%3\nrunuser=%4\n")
                   .arg(m_port)
                   .arg(m_rootPath, m_binDir, m_asPostgresUser ? QStringLiteral("1") : QStringLiteral("0"))
                   .toUtf8());
    if (!file.flush()) {
        m_error = QStringLiteral("Cannot write ") + factsFile;
        return false;
    }
    // Left running for the whole test run; the cleanup step stops it. Should the run itself
    // be killed before that, the watchdog follows the process that started this one.
    m_released = true;
    // The folder survives this object, because the server keeps running after it.
    m_dir->setAutoRemove(false);
    // The parent process id is given to the watchdog, so it waits for the process that ran this
    // one.
    startWatchdog(::getppid());
    return true;
}

bool PgTestCluster::stopShared(const QString &factsFile, QString &error)
{
    if (!QFileInfo::exists(factsFile))
        return true;   // no shared cluster was started (PostgreSQL skipped on request)
    // A local object is used only to read the facts and run pg_ctl with their folders and runuser
    // setting.
    PgTestCluster cluster;
    if (!cluster.readFacts(factsFile)) {
        error = cluster.m_error;
        return false;
    }
    const bool stopped = cluster.runTool(QStringLiteral("pg_ctl"),
                                         {QStringLiteral("-D"), cluster.m_dataDir, QStringLiteral("-m"),
                                          QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
                                         startTimeoutMs);
    // The folder is removed even if the stop failed; a stop error is reported in preference to a
    // removal error.
    const bool removed = QDir(cluster.m_rootPath).removeRecursively();
    QFile::remove(factsFile);
    if (!stopped)
        error = cluster.m_error;
    else if (!removed)
        error = QStringLiteral("Cannot remove ") + cluster.m_rootPath;
    return stopped && removed;
}

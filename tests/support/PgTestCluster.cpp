#include "PgTestCluster.h"

#include "db/DbConnection.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QVersionNumber>

#include <unistd.h>

namespace {

constexpr int initdbTimeoutMs = 120000;
constexpr int startTimeoutMs = 90000;
constexpr int startAttempts = 3;

int freeLoopbackPort()
{
    QTcpServer server;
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
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString program = m_binDir + QLatin1Char('/') + tool;
    if (m_asPostgresUser) {
        // The server refuses to run as root.
        process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                             QStringLiteral("--"), program} + arguments);
    } else {
        process.start(program, arguments);
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        m_error = tool + QStringLiteral(" did not finish: ") + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = tool + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll()).trimmed();
        return false;
    }
    return true;
}

bool PgTestCluster::skipRequested()
{
    return qEnvironmentVariableIntValue(SkipVariable) != 0;
}

bool PgTestCluster::start()
{
    if (m_running)
        return true;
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
    m_asPostgresUser = ::geteuid() == 0;
    if (m_asPostgresUser && QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty()) {
        m_error = QStringLiteral("Running as root without runuser: cannot start PostgreSQL");
        return false;
    }

    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/palvorin-pg-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("Cannot create a temporary folder: ") + m_dir->errorString();
        return false;
    }
    m_dataDir = m_dir->path() + QStringLiteral("/data");
    if (m_asPostgresUser) {
        QProcess chown;
        chown.start(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), m_dir->path()});
        if (!chown.waitForFinished() || chown.exitCode() != 0) {
            m_error = QStringLiteral("Cannot hand the temporary folder to the postgres user (is there one?)");
            return false;
        }
    }

    if (!runTool(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), m_dataDir, QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-U"),
                  superUser(), QStringLiteral("--no-sync"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--locale=C.UTF-8")},
                 initdbTimeoutMs))
        return false;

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
                       .arg(m_dir->path())
                       .toUtf8());
        conf.close();
        m_running = runTool(QStringLiteral("pg_ctl"),
                            {QStringLiteral("-D"), m_dataDir, QStringLiteral("-l"), m_dir->path() + QStringLiteral("/log"),
                             QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
                            startTimeoutMs);
        if (!m_running) {
            QFile log(m_dir->path() + QStringLiteral("/log"));
            if (log.open(QIODevice::ReadOnly))
                m_error += QStringLiteral("\n") + QString::fromLocal8Bit(log.readAll().right(2000));
        }
    }
    if (m_running)
        startWatchdog();
    return m_running;
}

// Should the test process die without running the destructor (crash, ctest timeout),
// a detached watchdog stops the server and removes its folder.
void PgTestCluster::startWatchdog()
{
    const QString pgCtl = (m_asPostgresUser ? QStringLiteral("runuser -u postgres -- ") : QString())
        + QLatin1Char('"') + m_binDir + QStringLiteral("/pg_ctl\"");
    const QString script = QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done; "
                                          "if [ -d \"$0\" ]; then %2 -D \"$0/data\" -m immediate stop >/dev/null 2>&1; "
                                          "rm -rf \"$0\"; fi")
                               .arg(QCoreApplication::applicationPid())
                               .arg(pgCtl);
    QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"), script, m_dir->path()});
}

void PgTestCluster::stop()
{
    if (m_running) {
        runTool(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), m_dataDir, QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
                 QStringLiteral("stop")},
                startTimeoutMs);
        m_running = false;
    }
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
    p.osAuthentication = true;
    return p;
}

void PgTestCluster::adminStatement(const QString &sql)
{
    if (!m_running)
        throw DbError(QStringLiteral("The PostgreSQL test cluster is not running: ") + m_error);
    DbConnection admin;
    admin.setParams(params(QStringLiteral("postgres")));
    admin.execute(sql);
}

void PgTestCluster::addPasswordRole(const QString &role, const QString &password)
{
    QString quoted = password;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    adminStatement(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2'").arg(role, quoted));
    // The first matching line decides: this role's line goes before initdb's trust lines.
    QFile hba(m_dataDir + QStringLiteral("/pg_hba.conf"));
    if (!hba.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Cannot read ") + hba.fileName());
    const QByteArray rest = hba.readAll();
    hba.close();
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(QStringLiteral("Cannot write ") + hba.fileName());
    hba.write("host all \"" + role.toUtf8() + "\" 127.0.0.1/32 scram-sha-256\n" + rest);
    hba.close();
    adminStatement(QStringLiteral("SELECT pg_reload_conf()"));
}

void PgTestCluster::createDatabase(const QString &name)
{
    adminStatement(QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
}

void PgTestCluster::dropDatabase(const QString &name)
{
    adminStatement(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
}

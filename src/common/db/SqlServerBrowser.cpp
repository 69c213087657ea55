/*
 * Discovers database servers without blocking the caller. start() sends one SQL Server Resolution
 * Protocol datagram over UDP, reads the live PostgreSQL socket files of a folder and starts a TCP
 * connection probe, all under one single-shot deadline timer. readDatagrams() drains the replies,
 * parseResponse() turns them into "HOST\INSTANCE" names, and finishTcpProbe() records the TCP
 * result. finish() runs once per browse, either at the deadline or earlier when no UDP discovery
 * is pending. It releases the sockets and timer, appends the local PostgreSQL names and emits
 * finished(). addServer() drops duplicates by ASCII upper case and stops at MaxServers.
 */
#include "SqlServerBrowser.h"

#include "config/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QMutex>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

namespace {

// Guards the process-wide default options, so defaultOptions and setDefaultOptions may be called
// from different threads.
QMutex defaultsMutex;

// Built on first use; every read and write goes through defaultsMutex.
SqlServerBrowser::Options &defaults()
{
    static SqlServerBrowser::Options options;
    return options;
}

// Characters that never appear in a host or instance name and would confuse the names we
// build ("HOST\INSTANCE", "host:port") or the connection text they end up in.
bool isPlainName(const QString &name, int maxLength)
{
    static constexpr QStringView Forbidden{u"\\/:;,'\"&@<>|*?=[]{}"};
    if (name.isEmpty() || name.size() > maxLength)
        return false;
    for (QChar c : name) {
        // Code points below 0x21 cover control characters and the blank, and 0x7f is DEL.
        if (c.unicode() < 0x21 || c.unicode() == 0x7f || c.isSpace() || Forbidden.contains(c))
            return false;
    }
    return true;
}

// "ServerName;H;InstanceName;I;...;;" records: key/value pairs, an empty key ends a record.
QStringList namesOf(const QString &data)
{
    static constexpr int MaxInstanceLength{128};
    QStringList names;
    QString server;
    QString instance;
    auto flush = [&] {
        if (isPlainName(server, SqlServerBrowser::MaxNameLength) && isPlainName(instance, MaxInstanceLength)) {
            // MSSQLSERVER is reached by host alone: server "DB1" gives "DB1" with that instance,
            // and "DB1\SQLEXPRESS" with instance SQLEXPRESS.
            const bool defaultInstance = instance.compare(QLatin1String("MSSQLSERVER"), Qt::CaseInsensitive) == 0;
            const QString name = defaultInstance ? server : server + QLatin1Char('\\') + instance;
            // The joined name is checked again, because a 255-character host passes isPlainName
            // yet exceeds MaxNameLength once "\INSTANCE" is added.
            if (name.size() <= SqlServerBrowser::MaxNameLength)
                names << name;
        }
        server.clear();
        instance.clear();
    };

    // "ServerName;DB1;InstanceName;SQLEXPRESS;IsClustered;No;;" is read as pairs. The empty token
    // after "No" flushes "DB1\SQLEXPRESS", and the last empty token flushes nothing, because the
    // server name is empty by then.
    const QStringList tokens = data.split(QLatin1Char(';'));
    for (qsizetype i = 0; i < tokens.size();) {
        const QString &key = tokens.at(i);
        if (key.isEmpty()) {
            flush();
            ++i;
            continue;
        }
        // A key that is the final token gets an empty value.
        const QString value = i + 1 < tokens.size() ? tokens.at(i + 1) : QString();
        if (key.compare(QLatin1String("ServerName"), Qt::CaseInsensitive) == 0) {
            if (!server.isEmpty())
                flush();   // a record whose last value was empty ran into the next one
            server = value;
        } else if (key.compare(QLatin1String("InstanceName"), Qt::CaseInsensitive) == 0) {
            instance = value;
        }
        // Keys other than ServerName and InstanceName are skipped together with their values.
        i += 2;
    }
    // Flushes a last record that no empty key ended.
    flush();
    return names;
}

// A socket file somebody is listening on (a stale one refuses the connection).
bool isListeningSocket(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info{};
    // stat rejects missing paths and files that are not sockets before any connect is tried.
    if (::stat(native.constData(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return false;
    sockaddr_un address{};
    // sun_path must keep room for the terminating zero that the zero-initialised address supplies,
    // so longer paths are rejected.
    if (native.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    // Non-blocking, so connect never waits on a busy server; a stale file with no listener fails
    // at once.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int rc = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address));
    // A full backlog (EAGAIN) still means a server is there.
    const bool listening = rc == 0 || errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return listening;
}

QString tcpName(const QHostAddress &address, quint16 port)
{
    const bool loopback = address == QHostAddress(QHostAddress::LocalHost);
    QString host = loopback ? QStringLiteral("localhost") : address.toString();
    if (port == SqlServerBrowser::PostgresDefaultPort)
        return host;
    // The brackets keep the colons of an IPv6 address apart from the port separator.
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return host + QLatin1Char(':') + QString::number(port);
}

} // namespace

SqlServerBrowser::Options SqlServerBrowser::defaultOptions()
{
    // Returns a copy taken under the lock.
    QMutexLocker lock(&defaultsMutex);
    return defaults();
}

void SqlServerBrowser::setDefaultOptions(const Options &options)
{
    QMutexLocker lock(&defaultsMutex);
    defaults() = options;
}

// Takes the defaults at construction; a later setDefaultOptions call does not change this browser.
SqlServerBrowser::SqlServerBrowser(QObject *parent)
    : SqlServerBrowser(defaultOptions(), parent)
{
}

SqlServerBrowser::SqlServerBrowser(const Options &options, QObject *parent)
    : QObject(parent), m_options{options}
{
}

SqlServerBrowser::~SqlServerBrowser() = default;

void SqlServerBrowser::start()
{
    // A second start() during a browse does nothing; once finish() has run, start() begins a new
    // browse.
    if (m_running)
        return;
    m_running = true;
    // Each browse starts with empty lists and an empty duplicate set.
    m_servers.clear();
    m_seen.clear();
    m_localPostgres.clear();

    // The socket folder is read right here, but its names are only added in finish(), after the
    // SQL Server replies.
    if (m_options.localPostgres && !m_options.postgresSocketDir.isEmpty())
        m_localPostgres = postgresSockets(m_options.postgresSocketDir);

    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, &SqlServerBrowser::finish);
    // A negative waitMs counts as zero, so the deadline fires on the next pass of the event loop.
    m_deadline->start(std::max(m_options.waitMs, 0));

    if (m_options.sqlServer) {
        m_udp = new QUdpSocket(this);
        const bool loopback = m_options.discoveryAddress.isLoopback();
        // A loopback discovery address is bound as given; any other address binds the wildcard
        // address of its own protocol family, and port 0 lets the system pick the port.
        const QHostAddress local = loopback ? m_options.discoveryAddress
                                            : (m_options.discoveryAddress.protocol() == QAbstractSocket::IPv6Protocol
                                                   ? QHostAddress(QHostAddress::AnyIPv6)
                                                   : QHostAddress(QHostAddress::AnyIPv4));
        // If bind fails, no datagram is sent and the browse simply waits out the deadline.
        connect(m_udp, &QUdpSocket::readyRead, this, &SqlServerBrowser::readDatagrams);
        // A refused or unreachable destination is no error here: there is just nobody to answer.
        if (m_udp->bind(local, 0))
            m_udp->writeDatagram(QByteArray(1, ClientBroadcastEx), m_options.discoveryAddress,
                                 m_options.discoveryPort);
    }

    if (m_options.localPostgres && m_options.postgresPort != 0) {
        m_tcp = new QTcpSocket(this);
        // m_tcpPending lets finishTcpProbe act only once, whether the connected or errorOccurred
        // signal comes first, and finish() clears it before its own abort.
        m_tcpPending = true;
        connect(m_tcp, &QTcpSocket::connected, this, [this] { finishTcpProbe(true); });
        connect(m_tcp, &QTcpSocket::errorOccurred, this, [this] { finishTcpProbe(false); });
        m_tcp->connectToHost(m_options.postgresAddress, m_options.postgresPort);
    }

    // Without a discovery to wait for, the answer is there as soon as the local probe is.
    if (!m_options.sqlServer && !m_tcpPending)
        QTimer::singleShot(0, this, &SqlServerBrowser::finish);
}

void SqlServerBrowser::readDatagrams()
{
    // The null check covers calls after finish() has released the socket.
    while (m_udp && m_udp->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_udp->receiveDatagram();
        if (m_servers.size() >= MaxServers)
            continue;   // drain, so a flood cannot keep us busy growing the list
        for (const QString &name : parseResponse(datagram.data()))
            addServer(name);
    }
}

void SqlServerBrowser::finishTcpProbe(bool listening)
{
    // Ignores a second outcome of the same probe, and any outcome after finish().
    if (!m_tcpPending)
        return;
    m_tcpPending = false;
    if (listening)
        m_localPostgres << tcpName(m_options.postgresAddress, m_options.postgresPort);
    // The socket is deleted later because this runs inside one of its own signals.
    m_tcp->abort();
    m_tcp->deleteLater();
    m_tcp = nullptr;
    // When SQL Server discovery is on, the deadline alone ends the browse, and the TCP result
    // waits in m_localPostgres until then.
    if (!m_options.sqlServer)
        finish();
}

void SqlServerBrowser::finish()
{
    // m_running makes finish() act once per browse, whichever of the deadline, the zero-delay
    // timer or the TCP probe arrives first.
    if (!m_running)
        return;
    m_running = false;
    if (m_udp) {
        readDatagrams();   // replies that arrived with the deadline still count
        m_udp->close();
        m_udp->deleteLater();
        m_udp = nullptr;
    }
    if (m_tcp) {
        // Still connecting at the deadline: nobody usable listens there.
        m_tcpPending = false;
        m_tcp->abort();
        m_tcp->deleteLater();
        m_tcp = nullptr;
    }
    if (m_deadline) {
        m_deadline->stop();
        m_deadline->deleteLater();
        m_deadline = nullptr;
    }
    // Local PostgreSQL names go after the SQL Server replies, so they come last and are dropped
    // first when MaxServers is reached.
    for (const QString &name : std::as_const(m_localPostgres))
        addServer(name);
    // Emitted once per browse, with the list capped and without duplicates.
    Q_EMIT finished(m_servers);
}

void SqlServerBrowser::addServer(const QString &name)
{
    if (m_servers.size() >= MaxServers)
        return;
    // "db1\sqlexpress" and "DB1\SQLEXPRESS" share one key; the spelling seen first is the one
    // kept.
    const QString key = TextCodec::asciiUpper(name);
    if (m_seen.contains(key))
        return;
    m_seen.insert(key);
    m_servers << name;
}

QStringList SqlServerBrowser::parseResponse(const QByteArray &datagram)
{
    // The header is the type byte and a two-byte length, low byte first: 0x05 0x2C 0x01 announces
    // 0x012C = 300 bytes of data.
    if (datagram.size() < ResponseHeaderSize || datagram.at(0) != ServerResponse)
        return {};
    const int length = static_cast<quint8>(datagram.at(1)) | (static_cast<quint8>(datagram.at(2)) << 8);
    // Bytes past the announced length are ignored, while a length longer than the data rejects the
    // whole datagram.
    if (length > datagram.size() - ResponseHeaderSize)
        return {};   // truncated
    return namesOf(TextCodec::decode(datagram.constData() + ResponseHeaderSize, length));
}

QStringList SqlServerBrowser::postgresSockets(const QString &folder)
{
    // Up to five digits match, so a value such as 99999 is caught by the range check below.
    static const QRegularExpression socketName(QStringLiteral(R"(^\.s\.PGSQL\.(\d{1,5})$)"));
    // Keyed by port, so the names come out in ascending port order.
    std::map<int, QString> byPort;
    const QDir dir(folder);
    // Socket files are only listed with QDir::System, and QDir::Hidden is needed because their
    // names begin with a dot.
    const QStringList entries = dir.entryList(QDir::System | QDir::Hidden | QDir::Files, QDir::Name);
    for (const QString &entry : entries) {
        const auto match = socketName.match(entry);
        if (!match.hasMatch())
            continue;
        const int port = match.captured(1).toInt();
        if (port < 1 || port > 65535 || !isListeningSocket(dir.filePath(entry)))
            continue;
        // A folder "/var/run/postgresql" with ".s.PGSQL.5433" gives "/var/run/postgresql:5433",
        // and with ".s.PGSQL.5432" gives the folder alone.
        const QString host = QDir::cleanPath(dir.absolutePath());
        byPort[port] = port == PostgresDefaultPort ? host : host + QLatin1Char(':') + QString::number(port);
    }
    QStringList names;
    for (const auto &[port, name] : byPort)
        names << name;
    return names;
}

QStringList ListSqlServers(const SqlServerBrowser::Options &options)
{
    SqlServerBrowser browser(options);
    QStringList servers;
    QEventLoop loop;
    // Copies the found names and leaves the local loop, so ListSqlServers returns them.
    QObject::connect(&browser, &SqlServerBrowser::finished, &loop, [&](const QStringList &found) {
        servers = found;
        loop.quit();
    });
    browser.start();
    if (browser.isRunning())
        loop.exec();
    return servers;
}

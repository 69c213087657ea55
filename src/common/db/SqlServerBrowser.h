#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QTcpSocket;
class QTimer;
class QUdpSocket;

// Finds the database servers a user may connect to:
//  - SQL Server instances that answer the SQL Server Resolution Protocol (one CLNT_BCAST_EX
//    datagram to UDP 1434 of the discovery address, SVR_RESP replies collected for a while),
//    named "HOST\INSTANCE", or "HOST" for the default instance MSSQLSERVER;
//  - PostgreSQL servers of this machine: every live socket .s.PGSQL.<port> of the socket
//    folder (named by the folder, "/var/run/postgresql" for 5432, "/var/run/postgresql:<port>"
//    otherwise: libpq takes a folder as host), then a server listening on the TCP probe
//    address ("localhost", or "localhost:<port>" for another port).
// Names come back in that order (SQL Server ones as their replies arrived), without duplicates
// (host names compared without regard to ASCII case).
//
// Everything runs on the caller's event loop: start() returns at once and finished() follows
// after Options::waitMs at the latest, so a window stays responsive while it browses.
class SqlServerBrowser : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        bool sqlServer{true};
        // The program broadcasts; tests point it at a responder of their own on 127.0.0.1.
        QHostAddress discoveryAddress{QHostAddress::Broadcast};
        quint16 discoveryPort{1434};
        int waitMs{1000};   // how long replies are collected

        bool localPostgres{true};
        QString postgresSocketDir{QStringLiteral("/var/run/postgresql")};
        QHostAddress postgresAddress{QHostAddress::LocalHost};
        quint16 postgresPort{5432};   // 0: no TCP probe
    };

    static constexpr char ClientBroadcastEx{0x02};
    static constexpr char ServerResponse{0x05};
    static constexpr int ResponseHeaderSize{3};
    static constexpr quint16 SqlServerDefaultPort{1434};
    static constexpr quint16 PostgresDefaultPort{5432};
    // Bounds against a flood of replies or a hostile responder.
    static constexpr int MaxServers{1000};
    static constexpr int MaxNameLength{255};

    // The options every browser starts with when none are given (the program's; tests set
    // loopback ones before any dialog browses).
    static Options defaultOptions();
    static void setDefaultOptions(const Options &options);

    explicit SqlServerBrowser(QObject *parent = nullptr);
    explicit SqlServerBrowser(const Options &options, QObject *parent = nullptr);
    ~SqlServerBrowser() override;

    const Options &options() const { return m_options; }
    void setOptions(const Options &options) { m_options = options; }

    void start();   // a running browse is not restarted
    bool isRunning() const { return m_running; }
    QStringList servers() const { return m_servers; }

    // The instance names of one SVR_RESP datagram; empty for anything malformed.
    static QStringList parseResponse(const QByteArray &datagram);
    // The PostgreSQL servers listening on the sockets of one folder, by port.
    static QStringList postgresSockets(const QString &folder);

Q_SIGNALS:
    void finished(const QStringList &servers);

private:
    void readDatagrams();
    void finishTcpProbe(bool listening);
    void finish();
    void addServer(const QString &name);

    Options m_options;
    bool m_running{false};
    QStringList m_servers;
    QSet<QString> m_seen;     // ASCII upper-cased names
    QStringList m_localPostgres;
    QUdpSocket *m_udp{nullptr};
    QTcpSocket *m_tcp{nullptr};
    QTimer *m_deadline{nullptr};
    bool m_tcpPending{false};
};

// The names of the database servers found with the given options, waiting for them on a local
// event loop (for callers that may block; windows use SqlServerBrowser directly).
QStringList ListSqlServers(const SqlServerBrowser::Options &options = SqlServerBrowser::defaultOptions());

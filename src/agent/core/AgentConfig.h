#pragma once

#include <QString>
#include <QtGlobal>

// The agent's settings, read from /etc/palvorin/agent.conf (key=value lines, '#' comments,
// an optional [agent] section). The environment variable PALVORIN_AGENT_CONF or the
// --config option names another file (tests).
struct AgentConfig
{
    static constexpr quint16 kDefaultPort = 2235;
    static constexpr int kDefaultIntervalMs = 1000;
    static inline const char *const kDefaultPath = "/etc/palvorin/agent.conf";

    QString consoleHost;                 // ConsoleHost
    quint16 port{kDefaultPort};          // Port
    QString label;                       // Label (empty: the host name)
    QString hostName;                    // HostName (empty: this machine's name)
    int intervalMs{kDefaultIntervalMs};  // Interval: one message per interval
    int backoffMaxMs{30000};             // BackoffMax: longest wait between two connection attempts
    int noticeSeconds{15};               // NoticeSeconds: warning before power off / restart
    bool windows1252{false};             // Encoding=windows-1252 (default utf-8)
    QString sessionSource{QStringLiteral("logind")};   // SessionSource: logind | file:PATH
    QString executor{QStringLiteral("logind")};        // Executor: logind | record:PATH
    QString socketPath{QStringLiteral("/run/palvorin-agent/session.sock")};   // SocketPath
    QString stateDir{QStringLiteral("/var/lib/palvorin-agent")};              // StateDir
    QString unknownApplication{QStringLiteral("(desconocida)")};              // UnknownApplication
    // Activity logs: where to write them (empty: not recorded) and the local spool.
    QString database;                    // Database: sqlite:PATH | postgresql:CONNINFO
    QString databasePassword;            // DatabasePassword
    QString spoolPath{QStringLiteral("/var/lib/palvorin/activity-spool.db")};   // Spool
    qint64 spoolMaxEvents{200000};       // SpoolMaxEvents: oldest dropped beyond this
    int sendIntervalMs{2000};            // SendInterval: ms between batches to the database
    int heartbeatMs{30000};              // Heartbeat: ms between two notes of "still running"

    // The file holds a database password.
    bool holdsPassword() const;

    // Reads the file; a missing file leaves the defaults, errors go to *error (one per
    // bad line, the line is skipped).
    static AgentConfig load(const QString &path, QString *error = nullptr);
    // The file to read: --config argument, else PALVORIN_AGENT_CONF, else kDefaultPath.
    static QString path(const QString &argument);
    // Why a file holding a password must not be used (group or others may read it); empty
    // when it may.
    static QString permissionProblem(const QString &path, const AgentConfig &config);
};

#pragma once

#include <cstdint>
#include <string>

// The agent's settings, read from /etc/palvorin/agent.conf (key=value lines, '#' comments,
// an optional [agent] section). The environment variable PALVORIN_AGENT_CONF or the
// --config option names another file (tests). Texts are UTF-8.
struct AgentConfig
{
    static constexpr std::uint16_t kDefaultPort = 2235;
    static constexpr int kDefaultIntervalMs = 1000;
    static inline const char *const kDefaultPath = "/etc/palvorin/agent.conf";

    std::string consoleHost;                 // ConsoleHost
    std::uint16_t port{kDefaultPort};        // Port
    std::string label;                       // Label (empty: the host name)
    std::string hostName;                    // HostName (empty: this machine's name)
    int intervalMs{kDefaultIntervalMs};      // Interval: one message per interval
    int backoffMaxMs{30000};                 // BackoffMax: longest wait between two connection attempts
    int noticeSeconds{15};                   // NoticeSeconds: warning before power off / restart
    bool windows1252{false};                 // Encoding=windows-1252 (default utf-8)
    std::string sessionSource{"logind"};     // SessionSource: logind | file:PATH
    std::string executor{"logind"};          // Executor: logind | record:PATH
    std::string socketPath{"/run/palvorin-agent/session.sock"};   // SocketPath
    std::string stateDir{"/var/lib/palvorin-agent"};              // StateDir
    std::string unknownApplication{"(desconocida)"};              // UnknownApplication
    // Activity logs: where to write them (empty: not recorded) and the local spool.
    std::string database;                    // Database: sqlite:PATH | postgresql:CONNINFO
    std::string databasePassword;            // DatabasePassword
    std::string spoolPath{"/var/lib/palvorin/activity-spool.db"};   // Spool
    std::int64_t spoolMaxEvents{200000};     // SpoolMaxEvents: oldest dropped beyond this
    int sendIntervalMs{2000};                // SendInterval: ms between batches to the database
    int heartbeatMs{30000};                  // Heartbeat: ms between two notes of "still running"

    // The file holds a database password.
    bool holdsPassword() const;

    // Reads the file; a missing file leaves the defaults, errors go to *error (one line per
    // bad line of the file, which is skipped).
    static AgentConfig load(const std::string &path, std::string *error = nullptr);
    // The file to read: --config argument, else PALVORIN_AGENT_CONF, else kDefaultPath.
    static std::string path(const std::string &argument);
    // Why a file holding a password must not be used (group or others may read it); empty
    // when it may.
    static std::string permissionProblem(const std::string &path, const AgentConfig &config);
};

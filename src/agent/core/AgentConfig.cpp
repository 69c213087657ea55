/*
 * Reads the agent's key=value settings file into an AgentConfig. load trims each line, skips
 * comments and section headers, and splits the line at its first '='. It matches the key without
 * regard to case and range-checks numbers with readInt. Each rejected line is added to one
 * newline-separated problem text. A missing file silently leaves the defaults; afterwards hostName
 * and label are filled in when empty. path chooses the file to read, and permissionProblem refuses
 * a group- or world-readable file once holdsPassword says it carries a password.
 */
#include "AgentConfig.h"

#include "WireText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Limits are inclusive, and a failure leaves *out as it was. For example, Interval=20 is outside
// 50..3600000, so intervalMs stays 1000.
bool readInt(const std::string &value, long long min, long long max, long long *out)
{
    long long v = 0;
    if (!WireText::toInt(value, &v) || v < min || v > max)
        return false;
    *out = v;
    return true;
}

// The range is checked in long long before narrowing, so int(v) always fits.
bool readInt(const std::string &value, int min, int max, int *out)
{
    long long v = 0;
    if (!readInt(value, min, max, &v))
        return false;
    *out = int(v);
    return true;
}

bool containsIgnoringCase(std::string_view text, std::string_view word)
{
    // Example: "postgresql:host=db PASSWORD=x" matches "password" at any case.
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        if (WireText::equalsIgnoringCase(text.substr(i, word.size()), word))
            return true;
    }
    return false;
}

std::string machineHostName()
{
    char name[256] = {};
    // The last byte of the zeroed buffer is never passed to gethostname, so the name always ends
    // in a NUL. On failure the name is empty, and so is the label that falls back to it.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

} // namespace

std::string AgentConfig::path(const std::string &argument)
{
    if (!argument.empty())
        return argument;
    const char *env = std::getenv("PALVORIN_AGENT_CONF");
    // An empty variable counts as unset.
    return env && *env ? std::string{env} : std::string{kDefaultPath};
}

bool AgentConfig::holdsPassword() const
{
    if (!databasePassword.empty())
        return true;
    // A sqlite: database counts only through DatabasePassword. A postgresql: value counts when the
    // word "password" appears anywhere in it.
    return WireText::startsWith(database, "postgresql:") && containsIgnoringCase(database, "password");
}

std::string AgentConfig::permissionProblem(const std::string &path, const AgentConfig &config)
{
    if (!config.holdsPassword())
        return {};
    struct stat st{};
    // A failing stat, such as for a missing file, reports no problem.
    if (::stat(path.c_str(), &st) != 0)
        return {};
    // Only the group and other read bits count: mode 0640 is refused and 0600 passes.
    if ((st.st_mode & (S_IRGRP | S_IROTH)) == 0)
        return {};
    return path + " holds the database password but others may read it: refused (chmod 600 " + path + ")";
}

AgentConfig AgentConfig::load(const std::string &path, std::string *error)
{
    AgentConfig config;
    std::string problems;
    const auto problem = [&](const std::string &text) {
        if (!problems.empty())
            problems += '\n';
        problems += text;
    };
    std::ifstream file{path};
    if (file.is_open()) {
        std::string raw;
        int number = 0;
        while (std::getline(file, raw)) {
            ++number;
            const std::string line = WireText::trimmed(raw);
            // '[' skips any section name. A comment counts only at the start of a line, so
            // "Port=2235 # x" is rejected as a whole.
            if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[')
                continue;
            const std::size_t eq = line.find('=');
            // Only the first '=' splits the line, so a value may hold more, as in
            // "postgresql:host=db port=5432".
            const std::string key = eq == std::string::npos ? line : WireText::trimmed(std::string_view{line}.substr(0, eq));
            const std::string value = eq == std::string::npos ? std::string{} : WireText::trimmed(std::string_view{line}.substr(eq + 1));
            const auto is = [&](std::string_view name) { return WireText::equalsIgnoringCase(key, name); };
            int n = 0;
            long long big = 0;
            // A line without '=' leaves ok false and is reported.
            bool ok = eq != std::string::npos;
            if (!ok) {
            } else if (is("ConsoleHost")) {
                config.consoleHost = value;
            } else if (is("Port")) {
                ok = readInt(value, 1, 65535, &n);
                if (ok)
                    config.port = std::uint16_t(n);
            } else if (is("Label")) {
                config.label = value;
            } else if (is("HostName")) {
                config.hostName = value;
            } else if (is("Interval")) {
                // intervalMs is written only when the value is accepted.
                ok = readInt(value, 50, 3600000, &config.intervalMs);
            } else if (is("BackoffMax")) {
                ok = readInt(value, 100, 3600000, &config.backoffMaxMs);
            } else if (is("NoticeSeconds")) {
                ok = readInt(value, 0, 3600, &config.noticeSeconds);
            } else if (is("Encoding")) {
                // Any other value is reported and also resets an earlier windows-1252 setting to
                // utf-8.
                ok = WireText::equalsIgnoringCase(value, "utf-8") || WireText::equalsIgnoringCase(value, "windows-1252");
                config.windows1252 = WireText::equalsIgnoringCase(value, "windows-1252");
            } else if (is("SessionSource")) {
                config.sessionSource = value;
            } else if (is("Executor")) {
                config.executor = value;
            } else if (is("SocketPath")) {
                config.socketPath = value;
            } else if (is("StateDir")) {
                config.stateDir = value;
            } else if (is("UnknownApplication")) {
                config.unknownApplication = value;
            } else if (is("Database")) {
                // An empty value is accepted and clears an earlier Database line.
                ok = value.empty() || WireText::startsWith(value, "sqlite:") || WireText::startsWith(value, "postgresql:");
                if (ok)
                    config.database = value;
            } else if (is("DatabasePassword")) {
                config.databasePassword = value;
            } else if (is("Spool")) {
                config.spoolPath = value;
            } else if (is("SpoolMaxEvents")) {
                ok = readInt(value, 100LL, 100000000LL, &big);
                if (ok)
                    config.spoolMaxEvents = big;
            } else if (is("SendInterval")) {
                ok = readInt(value, 10, 3600000, &config.sendIntervalMs);
            } else if (is("Heartbeat")) {
                ok = readInt(value, 10, 3600000, &config.heartbeatMs);
            } else {
                // Unknown keys are reported too. A key given twice takes its last accepted value.
                ok = false;
            }
            // Example: "/etc/palvorin/agent.conf:7: ignored \"Port=0\"".
            if (!ok)
                problem(path + ":" + std::to_string(number) + ": ignored \"" + line + "\"");
        }
    } else if (::access(path.c_str(), F_OK) == 0) {
        // Reached only when the file exists but could not be opened; a missing file is not a
        // problem.
        problem(path + ": " + std::strerror(errno));
    }
    // The fallbacks run after parsing, so an explicit HostName also becomes the default label.
    if (config.hostName.empty())
        config.hostName = machineHostName();
    if (config.label.empty())
        config.label = config.hostName;
    // *error is always assigned, and it is empty when every line was accepted.
    if (error)
        *error = problems;
    return config;
}

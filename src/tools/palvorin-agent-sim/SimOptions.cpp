/*
 * Reads the simulator's command line into this object's fields, then builds the host list from a
 * database's puestos table or from a name pattern. parse() checks each value against its range and
 * reports every bad value before failing, instead of stopping at the first. On failure or --help
 * it returns false and sets exitCode (2 for errors, 0 for help) for the caller to exit with.
 * resolveHosts() uses agents, database, pattern and first as parse() left them, so it must come
 * after it.
 */
#include "SimOptions.h"

#include "db/DbConnection.h"
#include "db/DbQuery.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <cstdio>

bool SimOptions::parse(const QStringList &arguments, int &exitCode)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated workstation agents: each connects to the console, sends its sessions once per\n"
        "interval, reads the reply and obeys it (OFF, LOGOUT, MSG)."));
    parser.addHelpOption();
    // Registers an option that takes a value and returns it, so that its value can be read later.
    // The current field value is passed as the default text.
    const auto option = [&](const char *name, const char *description, const char *value,
                            const QString &def = {}) {
        QCommandLineOption o{QString::fromUtf8(name), QString::fromUtf8(description), QString::fromUtf8(value), def};
        parser.addOption(o);
        return o;
    };
    const auto oServer = option("server", "Console address (default 127.0.0.1).", "address", server);
    const auto oPort = option("port", "Console port (default 2235).", "port", QString::number(port));
    const auto oAgents = option("agents", "Number of agents (default: every database host, or 10).", "n");
    const auto oPattern = option("pattern", "Host name pattern; a run of # is the agent number (default PC####).",
                                 "pattern", pattern);
    const auto oFirst = option("first", "Number of the first agent (default 1).", "n", QString::number(first));
    const auto oDatabase = option("database", "Take the hosts of this database's puestos (SQLite file or connection text).",
                                  "database");
    const auto oInterval = option("interval", "Milliseconds between an agent's messages (default 1000).", "ms",
                                  QString::number(intervalMs));
    const auto oUsers = option("users", "Sessions per workstation (default 1).", "n", QString::number(users));
    const auto oChat = option("chat-rate", "Chat lines per agent and hour (default 4).", "rate",
                              QString::number(chatPerHour));
    const auto oOff = option("off-seconds", "Seconds a workstation stays off after OFF (default 30).", "s",
                             QString::number(offSeconds));
    const auto oWarmup = option("warmup", "Seconds before measuring (default 0).", "s", QStringLiteral("0"));
    const auto oDuration = option("duration", "Seconds measured, then exit (default: until stopped).", "s", QStringLiteral("0"));
    const auto oSeed = option("seed", "Random seed (default 1).", "n", QStringLiteral("1"));
    const QCommandLineOption oAnswer{QStringLiteral("answer"), QStringLiteral("Answer the console's chat lines.")};
    const QCommandLineOption oCp1252{QStringLiteral("windows-1252"), QStringLiteral("Write Windows-1252 instead of UTF-8.")};
    const QCommandLineOption oQuiet{QStringLiteral("quiet"), QStringLiteral("Print only the final statistics.")};
    parser.addOption(oAnswer);
    parser.addOption(oCp1252);
    parser.addOption(oQuiet);

    // Unknown options or missing values fail here with exit code 2, before any range check.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "palvorin-agent-sim: %s\n", qPrintable(parser.errorText()));
        exitCode = 2;
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s", qPrintable(parser.helpText()));
        exitCode = 0;
        return false;
    }
    bool ok = true;
    // A bad value prints an error and clears ok but still returns the parsed number, so that later
    // options are also checked and reported in the same run.
    const auto integer = [&](const QCommandLineOption &o, int min, int max) {
        bool good = false;
        const int v = parser.value(o).toInt(&good);
        if (!good || v < min || v > max) {
            std::fprintf(stderr, "palvorin-agent-sim: bad value for --%s: %s\n", qPrintable(o.names().first()),
                         qPrintable(parser.value(o)));
            ok = false;
        }
        return v;
    };
    // Any nonnegative number is accepted, fractions included. Warmup and duration are in seconds
    // and may be 0.
    const auto real = [&](const QCommandLineOption &o) {
        bool good = false;
        const double v = parser.value(o).toDouble(&good);
        if (!good || v < 0) {
            std::fprintf(stderr, "palvorin-agent-sim: bad value for --%s: %s\n", qPrintable(o.names().first()),
                         qPrintable(parser.value(o)));
            ok = false;
        }
        return v;
    };
    server = parser.value(oServer);
    port = quint16(integer(oPort, 1, 65535));
    // agents keeps its default unless the option is given. resolveHosts() reads a negative value
    // as "not given".
    if (parser.isSet(oAgents))
        agents = integer(oAgents, 0, 1000000);
    pattern = parser.value(oPattern);
    first = integer(oFirst, 0, 100000000);
    database = parser.value(oDatabase);
    intervalMs = integer(oInterval, 1, 3600000);
    users = integer(oUsers, 0, 20);
    chatPerHour = real(oChat);
    offSeconds = integer(oOff, 0, 86400);
    warmupSeconds = real(oWarmup);
    durationSeconds = real(oDuration);
    // The seed is not range-checked.
    seed = quint64(parser.value(oSeed).toULongLong());
    answer = parser.isSet(oAnswer);
    windows1252 = parser.isSet(oCp1252);
    quiet = parser.isSet(oQuiet);
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "palvorin-agent-sim: unexpected argument %s\n",
                     qPrintable(parser.positionalArguments().first()));
        ok = false;
    }
    // When parsing succeeds, exitCode is 0 and true is returned, so the caller goes on.
    exitCode = ok ? 0 : 2;
    return ok;
}

void SimOptions::resolveHosts()
{
    hosts.clear();
    if (!database.isEmpty()) {
        DbConnection connection;
        // A mistyped file name must not leave an empty database behind.
        connection.setCreateIfMissing(false);
        // Text with '=' is taken as a connection string, and anything else as a database file
        // path.
        if (database.contains(u'='))
            connection.setConnectionString(database);
        else {
            ConnectionParams params;
            params.databaseFile = database;
            connection.setParams(params);
        }
        DbQuery query{connection};
        query.setSql(QStringLiteral("SELECT host FROM puestos ORDER BY id"));
        query.open();
        // Hosts come in puestos id order. Blank or whitespace-only names are skipped, so fewer
        // agents than rows can result.
        for (query.first(); !query.eof(); query.next()) {
            const QString host = query.asString(QStringLiteral("host"));
            if (!host.trimmed().isEmpty())
                hosts << host;
        }
        // A given agent count only shortens the list. A count above the number of hosts uses every
        // host.
        if (agents >= 0 && agents < hosts.size())
            hosts = hosts.mid(0, agents);
        return;
    }
    // Without a database, 10 agents are used unless --agents was given. With --agents 0, the list
    // is empty.
    const int count = agents < 0 ? 10 : agents;
    static const QRegularExpression run{QStringLiteral("#+")};
    // Only the first run of '#' is matched, and the match is taken once, since the pattern is the
    // same for every agent.
    const QRegularExpressionMatch match = run.match(pattern);
    for (int i = 0; i < count; ++i) {
        const int number = first + i;
        // Without a '#', the number is appended: pattern "WS" with first 1 gives WS1, WS2 and so
        // on.
        if (!match.hasMatch()) {
            hosts << pattern + QString::number(number);
            continue;
        }
        QString host = pattern;
        // The run is replaced by the number, zero-padded to the run's width. PC#### gives PC0001
        // for agent 1, and a wider number is not cut short: 12345 gives PC12345.
        host.replace(match.capturedStart(), match.capturedLength(),
                     QStringLiteral("%1").arg(number, int(match.capturedLength()), 10, QLatin1Char('0')));
        hosts << host;
    }
}

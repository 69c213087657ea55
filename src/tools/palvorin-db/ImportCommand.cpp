/*
 * Parses the import command line, checks that the target database already has the required tables,
 * and then connects a sink for its backend, a workstation directory and a squid or cups line
 * handler to an ImportRunner. The runner gets the stop flag that SIGTERM and SIGINT set. After it
 * returns, the kept bad-line messages are printed as warnings, followed by one summary line with
 * lines, rows, skipped, bad and throughput. A wrong kind or argument count throws a ToolError of
 * kind Usage, and a database without the tables throws a plain ToolError.
 */
#include "ImportCommand.h"
#include "CommandLine.h"
#include "CupsHandler.h"
#include "ImportRunner.h"
#include "PgImportSink.h"
#include "SqliteImportSink.h"
#include "SquidHandler.h"
#include "TargetOptions.h"
#include "ToolError.h"
#include "WorkstationDirectory.h"

#include "db/DbConnection.h"
#include "db/RequiredSchema.h"

#include <QCommandLineParser>
#include <QElapsedTimer>

#include <csignal>
#include <memory>

namespace {

// Written only by the signal handler and read by the runner's loops; volatile sig_atomic_t is the
// type a handler may store into.
volatile std::sig_atomic_t stopRequested = 0;

// Has C linkage so it can be passed to std::signal. It only sets the flag, so the runner stops at
// its own next check instead of being killed mid-transaction.
extern "C" void requestStop(int)
{
    stopRequested = 1;
}

const QString followOption = QStringLiteral("follow");
const QString pollOption = QStringLiteral("poll-ms");
const QString batchOption = QStringLiteral("batch-lines");
const QString noResolveOption = QStringLiteral("no-resolve");
const QString jobIdleOption = QStringLiteral("job-idle");

} // namespace

int ImportCommand::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Imports a log into the activity logs: \"squid\" reads a Squid access.log (native format) "
        "into LOG_HTTP, \"cups\" a CUPS page_log into LOG_PRINTERS (one row per print job). The "
        "position reached is kept in the database with the rows, so a run stopped and run again "
        "neither repeats nor loses a row; a log rotated or cut since is noticed. Bad lines are "
        "counted and reported by number and never stop the import. With --follow it keeps "
        "reading the growing log through its rotations until stopped (SIGTERM or SIGINT)."));
    parser.addPositionalArgument(QStringLiteral("kind"), QStringLiteral("squid or cups"));
    parser.addPositionalArgument(QStringLiteral("logfile"), QStringLiteral("the log to read"));
    TargetOptions::addTo(parser);
    parser.addOption({followOption, QStringLiteral("Keep reading the log as it grows, as a service.")});
    parser.addOption({pollOption, QStringLiteral("With --follow: how often to look for new lines (default 1000)."),
                      QStringLiteral("ms"), QStringLiteral("1000")});
    parser.addOption({batchOption,
                      QStringLiteral("Lines per transaction at most (default 1000000; a transaction is also "
                                     "committed after 3 s)."),
                      QStringLiteral("n"), QStringLiteral("1000000")});
    parser.addOption({noResolveOption,
                      QStringLiteral("Do not ask the resolver for the names of addresses that are not "
                                     "in puestos (they stay addresses).")});
    parser.addOption({jobIdleOption,
                      QStringLiteral("cups: a job with no page line for this many seconds is complete "
                                     "(default %1).")
                          .arg(CupsHandler::defaultIdleSeconds),
                      QStringLiteral("s"), QString::number(CupsHandler::defaultIdleSeconds)});
    // A false result ends the command with exit code 0 and imports nothing.
    if (!CommandLine::parse(parser, arguments, QStringLiteral("import")))
        return 0;
    const QStringList positional = parser.positionalArguments();
    // Exactly two positionals are required: the kind, then the log path.
    if (positional.size() != 2)
        throw ToolError(QStringLiteral("import needs the kind of log (squid or cups) and the log file (see --help)"),
                        ToolError::Kind::Usage);
    const QString kind = positional.at(0);
    if (kind != QLatin1String("squid") && kind != QLatin1String("cups"))
        throw ToolError(QStringLiteral("unknown kind of log \"%1\" (squid or cups)").arg(kind), ToolError::Kind::Usage);

    ImportRunner::Options options;
    options.path = positional.at(1);
    options.follow = parser.isSet(followOption);
    // Each number is range-checked: the poll interval is 10 ms to one hour, a batch is 1 to ten
    // million lines, and the job idle time is 0 s to a week (604800 s). The idle time is used only
    // by the cups handler.
    options.pollMs = int(CommandLine::number(parser, pollOption, 10, 3600000));
    options.batchLines = CommandLine::number(parser, batchOption, 1, 10000000);
    const int jobIdle = int(CommandLine::number(parser, jobIdleOption, 0, 86400 * 7));

    const ConnectionParams target = TargetOptions::resolveExisting(parser);
    DbConnection connection;
    TargetOptions::open(connection, target);
    // Lists the absent tables. The error names at most the first five, for example five names out
    // of twelve missing.
    const QStringList missing = RequiredSchema::missing(connection);
    if (!missing.isEmpty())
        throw ToolError(QStringLiteral("%1 lacks the Palvorin tables (missing %2); create it first with palvorin-db create")
                            .arg(TargetOptions::describe(target), missing.mid(0, 5).join(QStringLiteral(", "))));

    std::unique_ptr<ImportSink> sink;
    // For SQLite, the checking connection is closed and the sink opens the file on its own. For
    // PostgreSQL, the same open connection is handed to the sink.
    if (target.backend == DbBackend::SQLite) {
        connection.close();
        sink = std::make_unique<SqliteImportSink>(target.databaseFile);
    } else {
        sink = std::make_unique<PgImportSink>(connection);
    }
    // Name resolution is on unless --no-resolve is given.
    WorkstationDirectory directory(*sink, !parser.isSet(noResolveOption));
    std::unique_ptr<LineHandler> handler;
    if (kind == QLatin1String("squid"))
        handler = std::make_unique<SquidHandler>(directory);
    else
        handler = std::make_unique<CupsHandler>(directory, jobIdle);

    // The handlers are installed only now, so a signal during parsing or connecting still has its
    // default effect of ending the process.
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);
    QElapsedTimer clock;
    clock.start();
    ImportRunner runner(*sink, *handler, options);
    const ImportStats stats = runner.run(stopRequested);
    // The elapsed time is clamped to at least 1 ms so the lines/s division never divides by zero.
    // For example, 5000 lines in 0 ms report 0.00 s and 5000000 lines/s.
    const double seconds = double(std::max<qint64>(1, clock.elapsed())) / 1000.0;

    for (const QString &bad : stats.badLines)
        CommandLine::warning(QStringLiteral("%1: %2").arg(options.path, bad));
    // stats.bad counts every bad line, but badLines holds only the messages kept. With 120 bad
    // lines and 100 kept, this prints "... and 20 more bad lines".
    if (stats.bad > qint64(stats.badLines.size()))
        CommandLine::warning(QStringLiteral("%1: ... and %2 more bad lines")
                                 .arg(options.path)
                                 .arg(stats.bad - qint64(stats.badLines.size())));
    CommandLine::out(QStringLiteral("Imported %1 into %2 of %3: %4 lines, %5 rows, %6 skipped, %7 bad; "
                                    "%8 s, %9 lines/s.")
                         .arg(options.path, QString::fromLatin1(handler->table()), TargetOptions::describe(target))
                         .arg(stats.lines)
                         .arg(stats.rows)
                         .arg(stats.skipped)
                         .arg(stats.bad)
                         .arg(seconds, 0, 'f', 2)
                         .arg(qint64(double(stats.lines) / seconds)));
    return 0;
}

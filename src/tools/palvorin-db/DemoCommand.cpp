/*
 * Runs the demo subcommand. It reads options into DemoGenerator::Options and opens the target,
 * which must already have the required tables. It picks a sink by backend and begins the sink's
 * transaction. It refuses a database that already has workstations, groups or the demo operator,
 * writes all rows with a progress bar, and commits only after every row is written. Finally it
 * prints the totals per table and the rate.
 */
#include "DemoCommand.h"
#include "CommandLine.h"
#include "DemoGenerator.h"
#include "PgDemoSink.h"
#include "ProgressBar.h"
#include "SqliteDemoSink.h"
#include "TargetOptions.h"
#include "ToolError.h"

#include "db/DbConnection.h"
#include "db/RequiredSchema.h"

#include <QCommandLineParser>
#include <QRandomGenerator>

#include <limits>
#include <memory>

namespace {
// These names are shared by addOption and by the value lookups further down.
const QString daysOption = QStringLiteral("days");
const QString rowsOption = QStringLiteral("log-rows");
const QString seedOption = QStringLiteral("seed");
const QString progressOption = QStringLiteral("progress");
const QString untilOption = QStringLiteral("until");
// Only this many missing table names appear in the error, followed by "...".
constexpr int maxMissingShown = 5;
}

int DemoCommand::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Fills a created database with demo data: %1 groups, %2 workstations (PC01...), "
                       "the operator %3 (password \"%4\": console, reports and viewer, no "
                       "maintenance), and activity logs over the last days (web visits, "
                       "programs, windows, printing, sessions, service events). All or nothing: "
                       "one transaction.")
            .arg(DemoGenerator::groupCount())
            .arg(DemoGenerator::workstationCount)
            .arg(QLatin1String(DemoGenerator::operatorName), QLatin1String(DemoGenerator::operatorPassword)));
    TargetOptions::addTo(parser);
    parser.addOption({daysOption,
                      QStringLiteral("Days of logs, ending now (default %1).").arg(defaultDays),
                      QStringLiteral("n"), QString::number(defaultDays)});
    parser.addOption({rowsOption,
                      QStringLiteral("Log rows in all, over the six log tables (default %1).").arg(defaultLogRows),
                      QStringLiteral("n"), QString::number(defaultLogRows)});
    parser.addOption({seedOption,
                      QStringLiteral("Seed of the random data; the same seed gives the same rows "
                                     "(default: a new one, printed)."),
                      QStringLiteral("n")});
    parser.addOption({untilOption,
                      QStringLiteral("End of the period, \"YYYY-MM-DD HH:MM:SS\" local time (default: now); "
                                     "with --seed it makes the rows repeatable."),
                      QStringLiteral("time")});
    parser.addOption({progressOption,
                      QStringLiteral("Show the progress bar on stderr even when it is not a terminal.")});
    // A false result ends the command with status 0 before anything is opened.
    if (!CommandLine::parse(parser, arguments, QStringLiteral("demo")))
        return 0;
    if (!parser.positionalArguments().isEmpty())
        throw ToolError(QStringLiteral("demo takes no arguments, got \"%1\"")
                            .arg(parser.positionalArguments().first()),
                        ToolError::Kind::Usage);

    DemoGenerator::Options options;
    // Days are limited to 1 through maxDays. Zero log rows is allowed and still writes groups,
    // workstations and the operator.
    options.days = int(CommandLine::number(parser, daysOption, 1, maxDays));
    options.logRows = CommandLine::number(parser, rowsOption, 0, maxLogRows);
    // Without --seed a fresh seed is masked to 31 bits. It is therefore non-negative, fits the 0
    // to qint64-max range that --seed accepts, and can be passed back to repeat the run.
    options.seed = parser.isSet(seedOption)
                       ? std::uint64_t(CommandLine::number(parser, seedOption, 0, std::numeric_limits<qint64>::max()))
                       : QRandomGenerator::system()->generate() & 0x7fffffff;
    options.now = QDateTime::currentDateTime();
    // The exact "yyyy-MM-dd HH:mm:ss" form is tried first, then Qt's ISO 8601 parsing. If both
    // fail, it is a usage error.
    if (parser.isSet(untilOption)) {
        const QString text = parser.value(untilOption).trimmed();
        options.now = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!options.now.isValid())
            options.now = QDateTime::fromString(text, Qt::ISODate);
        if (!options.now.isValid())
            throw ToolError(QStringLiteral("--until needs a time as \"YYYY-MM-DD HH:MM:SS\", not \"%1\"").arg(text),
                            ToolError::Kind::Usage);
    }
    const ConnectionParams target = TargetOptions::resolveExisting(parser);

    DbConnection connection;
    TargetOptions::open(connection, target);
    // Checked before any write, so a database not made by create fails here with the first few
    // missing names.
    const QStringList missing = RequiredSchema::missing(connection);
    if (!missing.isEmpty()) {
        QStringList shown = missing.mid(0, maxMissingShown);
        if (missing.size() > maxMissingShown)
            shown << QStringLiteral("...");
        throw ToolError(QStringLiteral("%1 lacks the Palvorin tables (missing %2); create it first with "
                                       "palvorin-db create")
                            .arg(TargetOptions::describe(target), shown.join(QStringLiteral(", "))));
    }

    std::unique_ptr<DemoSink> sink;
    // SQLite gets a separate sink opened on the same file, so the Qt connection is closed first.
    // PostgreSQL reuses the open connection.
    if (target.backend == DbBackend::SQLite) {
        // The bulk load goes through its own C-level connection.
        connection.close();
        sink = std::make_unique<SqliteDemoSink>(target.databaseFile);
    } else {
        sink = std::make_unique<PgDemoSink>(connection);
    }

    DemoGenerator generator(options);
    // checkEmpty runs after begin, so its counts come from the same connection as the writes.
    sink->begin();
    checkEmpty(*sink);
    // The bar's total is the log row count, matching the generator's counter, which counts only
    // log rows.
    ProgressBar progress(options.logRows, parser.isSet(progressOption) || ProgressBar::stderrIsTerminal());
    generator.write(*sink, progress);
    // The sink is released right after the commit and before the summary is printed.
    sink->commit();
    progress.finish();
    sink.reset();

    // Elapsed time is at least 1 ms, so the rate never divides by zero. Example: 100000 rows in
    // 2500 ms prints 2.5 s and 40000 rows/s.
    const double seconds = double(std::max<qint64>(1, progress.elapsedMs())) / 1000.0;
    const DemoGenerator::LogCounts &counts = generator.counts();
    CommandLine::out(QStringLiteral("Demo data in %1: %2 groups, %3 workstations, operator %4, %5 log rows "
                                    "over %6 (seed %7).")
                         .arg(TargetOptions::describe(target))
                         .arg(generator.groupCount())
                         .arg(DemoGenerator::workstationCount)
                         .arg(QLatin1String(DemoGenerator::operatorName))
                         .arg(counts.total())
                         .arg(options.days == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(options.days))
                         .arg(options.seed));
    CommandLine::out(QStringLiteral("Log rows: LOG_HTTP %1, LOG_APPS %2, LOG_WINDOWS %3, LOG_PRINTERS %4, "
                                    "log_sessions %5, log_service %6; %7 s, %8 rows/s.")
                         .arg(counts.http)
                         .arg(counts.apps)
                         .arg(counts.windows)
                         .arg(counts.printers)
                         .arg(counts.sessions)
                         .arg(counts.service)
                         .arg(seconds, 0, 'f', 1)
                         .arg(qint64(double(counts.total()) / seconds)));
    return 0;
}

// Counts go through the sink, inside its transaction. A non-zero count in any of the three throws,
// and the operator is named only when present. The operator name is a constant pasted into the SQL
// literal.
void DemoCommand::checkEmpty(DemoSink &sink)
{
    const qint64 workstations = sink.count("SELECT COUNT(*) FROM puestos");
    const qint64 groups = sink.count("SELECT COUNT(*) FROM grupos");
    const qint64 operators = sink.count(QByteArray("SELECT COUNT(*) FROM OPERADORES WHERE NOMBRE = '")
                                       + DemoGenerator::operatorName + "'");
    if (workstations > 0 || groups > 0 || operators > 0)
        throw ToolError(QStringLiteral("the database already holds %1 workstation(s), %2 group(s)%3; demo "
                                       "fills a freshly created database")
                            .arg(workstations)
                            .arg(groups)
                            .arg(operators > 0 ? QStringLiteral(" and the operator ")
                                                     + QLatin1String(DemoGenerator::operatorName)
                                               : QString()));
}

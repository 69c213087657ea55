/*
 * Runs the check subcommand. It opens an existing database and writes every missing table or
 * column to stdout as a "missing:" line, followed by a summary with the count on stderr and exit
 * code 1. When nothing is missing it prints an OK line and returns 0.
 */
#include "CheckCommand.h"
#include "CommandLine.h"
#include "TargetOptions.h"
#include "ToolError.h"

#include "db/DbConnection.h"
#include "db/RequiredSchema.h"

#include <QCommandLineParser>

int CheckCommand::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Checks that the database has every table and column the Palvorin programs "
                       "bind. Prints one line per missing table or column and exits 1 when "
                       "anything is missing."));
    TargetOptions::addTo(parser);
    // The help path returns 0 without opening any database.
    if (!CommandLine::parse(parser, arguments, QStringLiteral("check")))
        return 0;
    if (!parser.positionalArguments().isEmpty())
        throw ToolError(QStringLiteral("check takes no arguments, got \"%1\"")
                            .arg(parser.positionalArguments().first()),
                        ToolError::Kind::Usage);

    // TargetOptions::resolveExisting is used here, whereas create uses TargetOptions::resolve.
    const ConnectionParams target = TargetOptions::resolveExisting(parser);
    DbConnection connection;
    TargetOptions::open(connection, target);
    const QStringList missing = RequiredSchema::missing(connection);
    for (const QString &item : missing)
        CommandLine::out(QStringLiteral("missing: ") + item);
    // The count in the summary equals the number of "missing:" lines printed just above.
    if (!missing.isEmpty()) {
        CommandLine::error(QStringLiteral("%1 lacks %2 table(s) or column(s) the programs need")
                               .arg(TargetOptions::describe(target))
                               .arg(missing.size()));
        return 1;
    }
    CommandLine::out(QStringLiteral("OK: %1 has every table and column the programs need.")
                         .arg(TargetOptions::describe(target)));
    return 0;
}

#pragma once

#include <QString>
#include <QStringList>

class QCommandLineParser;

// Shared plumbing of the subcommands: parsing with per-subcommand help, and output.
class CommandLine
{
public:
    static constexpr auto toolName = "palvorin-db";

    // Parses "<tool> <command> args..." (arguments[0] is the tool). Returns false when
    // --help was asked and printed; throws ToolError(Usage) on a bad command line.
    static bool parse(QCommandLineParser &parser, const QStringList &arguments,
                      const QString &command);
    // One positional argument exactly, or a usage error naming it.
    static QString singlePositional(const QCommandLineParser &parser, const QString &name);
    // A whole number within [min, max] from an option, or a usage error.
    static qint64 number(const QCommandLineParser &parser, const QString &option, qint64 min,
                         qint64 max);

    static void out(const QString &line);       // stdout, one line
    static void error(const QString &message);  // stderr, "palvorin-db: message"
    static void warning(const QString &message); // stderr, "palvorin-db: warning: message"
    // A driver message folded into one line.
    static QString oneLine(const QString &text);
};

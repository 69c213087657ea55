/*
 * Shared helpers for the palvorin-db subcommands. parse adds -h/--help to a subcommand's parser,
 * turns a parse failure into a usage ToolError and prints help with the subcommand named in it.
 * singlePositional and number check arguments and throw usage errors. out, error and warning write
 * single lines to stdout and stderr, in an order that stays intact when both streams share one
 * output.
 */
#include "CommandLine.h"
#include "ToolError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>

bool CommandLine::parse(QCommandLineParser &parser, const QStringList &arguments,
                        const QString &command)
{
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help."));
    parser.addOption(help);
    // A parse error is prefixed with the subcommand name, as in "check: Unknown option 'x'."
    if (!parser.parse(arguments))
        throw ToolError(command + QStringLiteral(": ") + parser.errorText(), ToolError::Kind::Usage);
    if (parser.isSet(help)) {
        // Qt writes the invoked path in the usage line; show the subcommand instead.
        QString text = parser.helpText();
        const QString invoked = QCoreApplication::arguments().value(0);
        const QString usage = QLatin1String(toolName) + QLatin1Char(' ') + command;
        // The first occurrence of argv[0] is replaced, so "/usr/bin/palvorin-db" becomes
        // "palvorin-db check". The text stays as it is when argv[0] is empty or does not appear.
        const qsizetype at = text.indexOf(invoked);
        if (!invoked.isEmpty() && at >= 0)
            text.replace(at, invoked.size(), usage);
        std::fputs(text.toUtf8().constData(), stdout);
        return false;
    }
    return true;
}

QString CommandLine::singlePositional(const QCommandLineParser &parser, const QString &name)
{
    const QStringList values = parser.positionalArguments();
    if (values.size() != 1)
        throw ToolError(QStringLiteral("expected exactly one %1 (see --help)").arg(name),
                        ToolError::Kind::Usage);
    return values.first();
}

qint64 CommandLine::number(const QCommandLineParser &parser, const QString &option, qint64 min,
                           qint64 max)
{
    bool ok = false;
    // Surrounding spaces are ignored and both bounds are inclusive; the message quotes the value
    // as it was given.
    const qint64 value = parser.value(option).trimmed().toLongLong(&ok);
    if (!ok || value < min || value > max)
        throw ToolError(QStringLiteral("--%1 needs a whole number from %2 to %3, not \"%4\"")
                            .arg(option)
                            .arg(min)
                            .arg(max)
                            .arg(parser.value(option)),
                        ToolError::Kind::Usage);
    return value;
}

void CommandLine::out(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    // Flushing each line keeps stdout ordered with stderr, which is written unbuffered.
    std::fflush(stdout);
}

void CommandLine::error(const QString &message)
{
    // Earlier stdout lines are flushed first so that the error appears after them.
    std::fflush(stdout);
    const QString line = QLatin1String(toolName) + QStringLiteral(": ") + oneLine(message) + QLatin1Char('\n');
    std::fputs(line.toUtf8().constData(), stderr);
}

void CommandLine::warning(const QString &message)
{
    error(QStringLiteral("warning: ") + message);
}

QString CommandLine::oneLine(const QString &text)
{
    // A line break together with the whitespace around it becomes one space: "a \r\n  b" gives "a
    // b".
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    QString line = text.trimmed();
    line.replace(breaks, QStringLiteral(" "));
    return line;
}

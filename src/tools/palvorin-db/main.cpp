// palvorin-db: command-line administration of a Palvorin database.

#include "AgentRoleCommand.h"
#include "CheckCommand.h"
#include "CipherCommands.h"
#include "CommandLine.h"
#include "CreateCommand.h"
#include "DemoCommand.h"
#include "ImportCommand.h"
#include "ToolError.h"

#include "db/DbError.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace {

// One subcommand: the word that selects it, its entry point taking its arguments, and its line in
// the usage text.
struct Command
{
    const char *name;
    int (*run)(const QStringList &arguments);
    const char *summary;
};

// This order is both the order of the usage listing and the order names are matched in.
constexpr Command commands[] = {
    {"create", &CreateCommand::run, "create the tables, the ADMIN operator and the settings row"},
    {"demo", &DemoCommand::run, "fill a created database with groups, workstations and activity logs"},
    {"create-agent-role", &AgentRoleCommand::run, "PostgreSQL: the agents' least-privilege role and a login in it"},
    {"import", &ImportCommand::run, "read a Squid access.log or a CUPS page_log into the activity logs"},
    {"check", &CheckCommand::run, "verify that every table and column the programs bind exists"},
    {"encrypt", &CipherCommands::encrypt, "encipher a password for config.ini"},
    {"decrypt", &CipherCommands::decrypt, "decipher a password from config.ini"},
};

QString usage()
{
    QString text = QStringLiteral(
        "Usage: palvorin-db <command> [options]\n"
        "\n"
        "Administration of a Palvorin database: a SQLite file (--file PATH, by default the\n"
        "program folder's database/sql_plv_2009.db) or a PostgreSQL database (--pg \"CONNINFO\").\n"
        "\n"
        "Commands:\n");
    for (const Command &command : commands)
        text += QStringLiteral("  %1%2\n").arg(QLatin1String(command.name), -19).arg(QLatin1String(command.summary));
    text += QStringLiteral("\n\"palvorin-db <command> --help\" describes a command and its options.\n");
    return text;
}

int dispatch(const QStringList &arguments)
{
    // value(1) returns an empty string when there is no argument, so a bare "palvorin-db" becomes
    // a usage error.
    const QString first = arguments.value(1);
    if (first.isEmpty())
        throw ToolError(QStringLiteral("no command given (see palvorin-db --help)"), ToolError::Kind::Usage);
    if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("help")) {
        std::fputs(usage().toUtf8().constData(), stdout);
        return 0;
    }
    if (first == QLatin1String("--version")) {
        CommandLine::out(QStringLiteral("palvorin-db ") + QCoreApplication::applicationVersion());
        return 0;
    }
    for (const Command &command : commands) {
        if (first == QLatin1String(command.name)) {
            // The subcommand gets the program path followed by its own arguments, as its parser
            // expects. "palvorin-db import --file x.db log" passes [path, "--file", "x.db",
            // "log"].
            QStringList rest = arguments.mid(2);
            rest.prepend(arguments.first());
            return command.run(rest);
        }
    }
    // Anything starting with '-' is reported as an unknown option, other words as an unknown
    // command; both exit 2.
    if (first.startsWith(QLatin1Char('-')))
        throw ToolError(QStringLiteral("unknown option \"%1\" (see palvorin-db --help)").arg(first),
                        ToolError::Kind::Usage);
    throw ToolError(QStringLiteral("unknown command \"%1\" (see palvorin-db --help)").arg(first),
                    ToolError::Kind::Usage);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("palvorin-db"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PALVORIN_VERSION));
    // ToolError exits with its own code, 2 for usage and 1 otherwise. A DbError or any other
    // std::exception prints its message and exits 1.
    try {
        return dispatch(QCoreApplication::arguments());
    } catch (const ToolError &e) {
        CommandLine::error(e.message());
        return e.exitCode();
    } catch (const DbError &e) {
        CommandLine::error(e.message());
    } catch (const std::exception &e) {
        CommandLine::error(QString::fromUtf8(e.what()));
    }
    return 1;
}

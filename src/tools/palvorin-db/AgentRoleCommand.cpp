/*
 * Runs the create-agent-role subcommand. It parses the options, checks the login name and that the
 * target is PostgreSQL, reads the password, and requires the Palvorin tables to exist. Then,
 * inside one transaction, it runs the schema statements that mention the role, confirms that the
 * role now exists, and refuses a login that holds any elevated attribute or is the current user.
 * It hashes the password through libpq on the open connection and either sets it on an existing
 * login or creates a new login in the role. Finally it commits and prints one line.
 */
#include "AgentRoleCommand.h"
#include "SecretInput.h"
#include "CommandLine.h"
#include "TargetOptions.h"
#include "ToolError.h"

#include "db/DbConnection.h"
#include "db/DbTransaction.h"
#include "db/DbError.h"
#include "db/RequiredSchema.h"

#include <QCommandLineParser>
#include <QFile>
#include <QSqlDriver>
#include <QSqlQuery>

#include <libpq-fe.h>

#include <cstdio>
#include <unistd.h>

namespace {

const QString loginOption = QStringLiteral("login");
const QString passwordFileOption = QStringLiteral("password-file");
// PostgreSQL's limit on the length of an identifier.
constexpr int maxNameLength = 63;

QString firstLine(const QByteArray &bytes)
{
    // Keeps everything up to the first newline and drops a trailing CR, so Windows line endings
    // work too: "secret\r\nmore" gives "secret".
    QByteArray line = bytes.left(bytes.indexOf('\n') < 0 ? bytes.size() : bytes.indexOf('\n'));
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

QString quotedName(const QString &name)
{
    // No escaping is done; run passes only a login that isPlainName accepted, or the fixed role
    // name.
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

bool AgentRoleCommand::isPlainName(const QString &name)
{
    // Accepts 1 to 63 characters of a–z, _ and digits, with no digit first. For example, "agent_2"
    // passes, while "2agent" and "Agent" fail.
    if (name.isEmpty() || name.size() > maxNameLength)
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

QString AgentRoleCommand::readPassword(const QString &file, const QString &login)
{
    QByteArray bytes;
    // A named file is read whole; without one, a single line is taken from SecretInput with a
    // prompt naming the login.
    if (!file.isEmpty()) {
        QFile source(file);
        if (!source.open(QIODevice::ReadOnly))
            throw ToolError(QStringLiteral("cannot read %1: %2").arg(file, source.errorString()));
        bytes = source.readAll();
    } else {
        bytes = SecretInput::readLine(QStringLiteral("Password for %1: ").arg(login)).toUtf8();
    }
    // Only the first line counts. An empty first line, including an empty file, is a usage error.
    const QString password = firstLine(bytes);
    if (password.isEmpty())
        throw ToolError(QStringLiteral("no password given (on the first line of stdin or of --password-file)"),
                        ToolError::Kind::Usage);
    return password;
}

int AgentRoleCommand::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Sets up, in a PostgreSQL database, the role %1 of workstation agents and log writers: "
        "it may add rows to the six activity logs and set TIME_END of LOG_APPS, LOG_WINDOWS and "
        "log_sessions, reading only their EQUIPO, USUARIO, TIME_START and TIME_END, and nothing else "
        "(no operators, no passwords, no workstation changes). It then gives a login in that role "
        "a password, read from the first line of --password-file or of stdin (never from the command "
        "line) and sent to the server only as a SCRAM verifier. Run it as a user that owns the tables "
        "and may create roles (e.g. postgres).")
            .arg(QLatin1String(roleName)));
    TargetOptions::addTo(parser);
    parser.addOption({loginOption,
                      QStringLiteral("The login to create or update (default %1 itself).").arg(QLatin1String(roleName)),
                      QStringLiteral("name"), QLatin1String(roleName)});
    parser.addOption({passwordFileOption, QStringLiteral("Read the password from the first line of this file."),
                      QStringLiteral("file")});
    // A false return means the help text was printed, which counts as success.
    if (!CommandLine::parse(parser, arguments, QStringLiteral("create-agent-role")))
        return 0;
    if (!parser.positionalArguments().isEmpty())
        throw ToolError(QStringLiteral("create-agent-role takes no arguments; the password comes from stdin or "
                                       "--password-file"),
                        ToolError::Kind::Usage);
    const QString login = parser.value(loginOption);
    if (!isPlainName(login))
        throw ToolError(QStringLiteral("--login: a name of lower-case letters, digits and _ (at most %1), not \"%2\"")
                            .arg(maxNameLength)
                            .arg(login),
                        ToolError::Kind::Usage);
    const ConnectionParams target = TargetOptions::resolve(parser);
    // The backend is checked before the password is read, so a SQLite target fails without
    // prompting.
    if (target.backend != DbBackend::PostgreSQL)
        throw ToolError(QStringLiteral("a SQLite file has no roles: protect %1 with file permissions; "
                                       "create-agent-role is for PostgreSQL (--pg)")
                            .arg(target.databaseFile),
                        ToolError::Kind::Usage);
    // The password is read before any connection opens, so a missing password never touches the
    // database.
    const QString password = readPassword(parser.value(passwordFileOption), login);

    DbConnection connection;
    TargetOptions::open(connection, target);
    const QStringList missing = RequiredSchema::missing(connection);
    if (!missing.isEmpty())
        throw ToolError(QStringLiteral("%1 lacks the Palvorin tables; create it first with palvorin-db create")
                            .arg(TargetOptions::describe(target)));

    DbTransaction transaction(connection);
    // SET LOCAL keeps the quieter notice level for this transaction only.
    connection.execute(QStringLiteral("SET LOCAL client_min_messages = error"));
    // The creation script's own statements for the role, so the two never differ.
    for (const QString &statement : connection.dialect().schemaStatements()) {
        if (statement.contains(QLatin1String(roleName)))
            connection.execute(statement);
    }
    // The role can still be absent after those statements; the error message puts that down to the
    // rights of the user running the tool.
    QSqlQuery role = connection.run(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = :name"),
                                    {{QStringLiteral("name"), QLatin1String(roleName)}});
    if (!role.next())
        throw ToolError(QStringLiteral("the role %1 could not be made: run this as a user that owns the "
                                       "tables and may create roles (e.g. postgres)")
                            .arg(QLatin1String(roleName)));
    // Column 0 is true when the login holds any of these attributes, and column 1 when it is the
    // current user. If no row comes back, the login does not exist yet.
    QSqlQuery existing = connection.run(
        QStringLiteral("SELECT rolsuper OR rolcreaterole OR rolcreatedb OR rolreplication OR rolbypassrls, "
                       "rolname = current_user FROM pg_roles WHERE rolname = :name"),
        {{QStringLiteral("name"), login}});
    const bool exists = existing.next();
    if (exists && (existing.value(0).toBool() || existing.value(1).toBool()))
        throw ToolError(QStringLiteral("%1 is a privileged login (or the one running this): an agent login "
                                       "must be a plain one")
                            .arg(login));

    const QVariant handle = connection.database().driver()->handle();
    // The driver registers the handle under libpq's struct name.
    const bool isPg = handle.isValid()
                      && (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0);
    PGconn *pg = isPg
                     ? *static_cast<PGconn *const *>(handle.constData())
                     : nullptr;
    if (!pg)
        throw ToolError(QStringLiteral("no PostgreSQL connection handle"));
    const QByteArray passwordBytes = password.toUtf8();
    // With a null algorithm, libpq uses the server's password_encryption setting. The result is
    // allocated by libpq and released by PQfreemem, and null comes back on failure.
    char *verifier = PQencryptPasswordConn(pg, passwordBytes.constData(), login.toUtf8().constData(), nullptr);
    if (!verifier)
        throw ToolError(QStringLiteral("cannot encrypt the password: %1")
                            .arg(CommandLine::oneLine(QString::fromUtf8(PQerrorMessage(pg)))));
    // The verifier is hexadecimal, digits, '$', ':', '=', '+', '/': nothing to quote.
    const QString secret = QLatin1Char('\'') + QString::fromLatin1(verifier) + QLatin1Char('\'');
    PQfreemem(verifier);
    // For the role itself only LOGIN and the password are set. Another existing login gets its
    // password and then membership through GRANT. A new login is created directly as a member
    // through IN ROLE.
    if (login == QLatin1String(roleName)) {
        connection.execute(QStringLiteral("ALTER ROLE %1 LOGIN PASSWORD %2").arg(quotedName(login), secret));
    } else if (exists) {
        connection.execute(QStringLiteral("ALTER ROLE %1 LOGIN PASSWORD %2").arg(quotedName(login), secret));
        connection.execute(QStringLiteral("GRANT %1 TO %2").arg(QLatin1String(roleName), quotedName(login)));
    } else {
        connection.execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2 IN ROLE %3")
                               .arg(quotedName(login), secret, QLatin1String(roleName)));
    }
    // Every statement since the transaction began takes effect here together.
    transaction.commit();
    CommandLine::out(QStringLiteral("The role %1 is set up in %2; %3 logs in with it (user=%3).")
                         .arg(QLatin1String(roleName), TargetOptions::describe(target), login));
    return 0;
}

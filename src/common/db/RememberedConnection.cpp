/*
 * Maps config.ini's connection sections to and from RememberedConnection and ConnectionParams.
 * read copies the key names of every list section as they stand. firstChoice turns the first
 * entries into connection parameters through params, splitting a PostgreSQL server with
 * splitHostPort and deciphering a stored password through password. save writes a successful
 * choice back, rebuilding each list section so that the chosen entry leads. Only firstChoice and
 * password throw RememberedConnectionError.
 */
#include "RememberedConnection.h"

#include "config/IniDocument.h"
#include "config/ProgramFolder.h"
#include "db/PasswordCipher.h"

#include <QDir>

namespace {

const QString kConnection = QStringLiteral("CONNECTION");
const QString kAuthentication = QStringLiteral("AUTHENTICATION");
const QString kType = QStringLiteral("TYPE");
const QString kServers = QStringLiteral("SERVERS");
const QString kDatabases = QStringLiteral("DATABASES");
const QString kFiles = QStringLiteral("DBOFILES");
const QString kUsers = QStringLiteral("USERS");
const QString kPwd = QStringLiteral("PWD");

QString configPath()
{
    return QDir::toNativeSeparators(ProgramFolder::configFile());
}

QString firstOr(const QStringList &names, const QString &fallback)
{
    return names.isEmpty() ? fallback : names.constFirst();
}

// A list section: erased, then the current entry and the others; a repeated name keeps its
// first position.
void saveList(IniDocument &ini, const QString &section, const QString &current, const QStringList &items)
{
    ini.eraseSection(section);
    ini.setValue(section, current, {});
    for (const QString &item : items)
        ini.setValue(section, item, {});
}

} // namespace

RememberedConnection RememberedConnection::read(const IniDocument &ini)
{
    RememberedConnection r;
    const int type = ini.intValue(kConnection, kType, 0);
    // Any TYPE other than 1 or 2, including a missing key or a stray value such as 7, falls back
    // to a database file.
    r.type = type == 1 ? Type::PostgreSQL : type == 2 ? Type::SqlServerOdbc : Type::DatabaseFile;
    // This depends on the key's presence, not its value: TYPE=0 still counts as remembered.
    r.remembered = ini.hasKey(kConnection, kType);
    r.databaseLogin = ini.intValue(kAuthentication, kType, 0) == 1;
    r.servers = ini.keys(kServers);
    r.databases = ini.keys(kDatabases);
    r.files = ini.keys(kFiles);
    r.logins = ini.keys(kUsers);
    r.loginsWithPassword = ini.keys(kPwd);
    return r;
}

ConnectionParams RememberedConnection::firstChoice(const IniDocument &ini) const
{
    if (!remembered)
        throw RememberedConnectionError(
            QStringLiteral("no database connection is remembered in %1: log in once through the login window, or "
                           "write the connection keys into it by hand (see the README)")
                .arg(configPath())
                .toStdString());
    if (type == Type::DatabaseFile)
        return params(type, {}, firstOr(files, ProgramFolder::embeddedDatabase()), false, {}, {});
    const QString server = firstOr(servers, {}).trimmed();
    if (server.isEmpty())
        throw RememberedConnectionError(
            QStringLiteral("%1 remembers no database server (section [SERVERS] is empty)").arg(configPath()).toStdString());
    const QString database = firstOr(databases, QString::fromLatin1(DefaultDatabase));
    // With operating-system authentication no login or password is read, so an undecipherable PWD
    // entry cannot stop such a connection.
    const QString login = databaseLogin ? firstOr(logins, QString::fromLatin1(DefaultLogin)) : QString();
    const QString pass = databaseLogin ? password(ini, kPwd, login) : QString();
    return params(type, server, database, databaseLogin, login, pass);
}

ConnectionParams RememberedConnection::params(Type type, const QString &server, const QString &database,
                                              bool databaseLogin, const QString &login, const QString &password)
{
    ConnectionParams p;
    switch (type) {
    case Type::DatabaseFile:
        // The authentication choice does not apply to a database file.
        p.backend = DbBackend::SQLite;
        p.databaseFile = database;
        return p;
    case Type::PostgreSQL:
        p.backend = DbBackend::PostgreSQL;
        splitHostPort(server, p.host, p.port);
        break;
    case Type::SqlServerOdbc:
        p.backend = DbBackend::SqlServer;
        p.host = server.trimmed();
        break;
    }
    p.database = database;
    // osAuthentication is the inverse of databaseLogin; user and password stay empty unless a
    // database login is chosen.
    p.osAuthentication = !databaseLogin;
    if (databaseLogin) {
        p.user = login;
        p.password = password;
    }
    return p;
}

void RememberedConnection::splitHostPort(const QString &server, QString &host, int &port)
{
    host = server.trimmed();
    port = 0;
    const qsizetype colon = host.lastIndexOf(u':');
    const bool bracketed = host.startsWith(u'[');
    const qsizetype close = host.indexOf(u']');
    // A bare IPv6 address holds several colons and no port; a bracketed one ends at ']'.
    const bool portSeparator = colon > 0 && (bracketed ? close >= 0 && colon == close + 1 : !host.left(colon).contains(u':'));
    if (portSeparator) {
        bool ok = false;
        const int p = host.mid(colon + 1).toInt(&ok);
        // A non-numeric or out-of-range port, as in "db:70000", leaves the whole text as the host
        // and the port at 0.
        if (ok && p > 0 && p < 65536) {
            port = p;
            host = host.left(colon);
        }
    }
    // Brackets are stripped last, so "[::1]" and "[::1]:5433" both give the host ::1.
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
}

QString RememberedConnection::password(const IniDocument &ini, const QString &section, const QString &name)
{
    const QString stored = ini.value(section, name);
    // An empty stored value gives an empty password without deciphering.
    if (stored.isEmpty())
        return {};
    try {
        return DecryptText(stored);
    } catch (const CipherError &e) {
        throw RememberedConnectionError(
            QStringLiteral("the password remembered in %1, section [%2], key \"%3\" cannot be read (%4): "
                           "store it again with \"Remember password\" or with palvorin-db encrypt")
                .arg(configPath(), section, name, QString::fromUtf8(e.what()))
                .toStdString());
    }
}

void RememberedConnection::save(IniDocument &ini, const Choice &choice)
{
    // The enum's numeric value is written, matching the codes that read maps back.
    ini.setValue(kConnection, kType, QString::number(int(choice.type)));
    // A file choice rewrites only DBOFILES; the server, database, authentication and login
    // sections keep what they held.
    if (choice.type == Type::DatabaseFile) {
        saveList(ini, kFiles, choice.current, choice.items);
        return;
    }
    saveList(ini, kServers, choice.current, choice.items);
    saveList(ini, kDatabases, choice.database, choice.databaseItems);
    ini.setValue(kAuthentication, kType, choice.databaseLogin ? QStringLiteral("1") : QStringLiteral("0"));
    saveList(ini, kUsers, choice.login, choice.loginItems);
    // Without "Remember password" the login's stored password is removed, so a later firstChoice
    // sends none.
    if (choice.rememberPassword)
        ini.setValue(kPwd, choice.login, EncryptText(choice.password));
    else
        ini.removeKey(kPwd, choice.login);
}

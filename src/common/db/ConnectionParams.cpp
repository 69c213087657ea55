#include "ConnectionParams.h"

#include "DbError.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

// Ignored keys are accepted and dropped; fromText drops Driver as well.
enum class Field { Provider, Server, Database, Port, User, Password, Integrated, Options, Driver, Ignored };

struct KeyName
{
    const char *key;
    Field field;
};

// Several spellings map to one field, so a later key overwrites an earlier one: "Server=a;Host=b"
// gives the server b.
constexpr KeyName keyNames[] = {
    {"provider", Field::Provider},
    {"data source", Field::Server},
    {"server", Field::Server},
    {"host", Field::Server},
    {"address", Field::Server},
    {"database", Field::Database},
    {"initial catalog", Field::Database},
    {"dbname", Field::Database},
    {"port", Field::Port},
    {"user id", Field::User},
    {"uid", Field::User},
    {"user", Field::User},
    {"password", Field::Password},
    {"pwd", Field::Password},
    {"integrated security", Field::Integrated},
    {"trusted_connection", Field::Integrated},
    {"options", Field::Options},
    {"driver", Field::Driver},
    {"persist security info", Field::Ignored},
};

// Matches the whole lower-cased key: "User ID" becomes "user id" and finds Field::User, while
// "UserID" matches nothing, returns false and leaves *field untouched.
bool fieldOf(const QString &key, Field *field)
{
    const QString lower = key.toLower();
    for (const KeyName &k : keyNames) {
        if (lower == QLatin1String(k.key)) {
            *field = k.field;
            return true;
        }
    }
    return false;
}

// Matched without regard to case; prefixes also count, so "SQLOLEDB.1" or "MSOLEDBSQL19" select
// SQL Server. An unknown provider throws rather than falling back to some backend.
DbBackend backendOf(const QString &provider)
{
    const QString p = provider.toLower();
    if (p == u"sqlite" || p == u"qsqlite")
        return DbBackend::SQLite;
    if (p == u"postgresql" || p == u"postgres" || p == u"qpsql" || p == u"pgsql")
        return DbBackend::PostgreSQL;
    if (p == u"odbc" || p == u"qodbc" || p == u"sqlserver" || p == u"sql server" || p.startsWith(u"sqloledb")
        || p.startsWith(u"msoledbsql") || p.startsWith(u"sqlncli"))
        return DbBackend::SqlServer;
    throw DbError(QStringLiteral("Unknown database provider \"%1\" in the connection text").arg(provider));
}

// Blanks around the number are allowed, but only 1 to 65535: " 5432 " gives 5432, while "0",
// "70000" and "5432x" throw.
int parsePort(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        throw DbError(QStringLiteral("Invalid port \"%1\" in the connection text").arg(text));
    return port;
}

// After trimming and lower-casing, only these four words turn OS authentication on; "no", "false"
// or any other text leave it off.
bool isTrue(const QString &value)
{
    const QString v = value.trimmed().toLower();
    return v == u"sspi" || v == u"true" || v == u"yes" || v == u"1";
}

// One "key=value" pair per element, in text order.
QList<std::pair<QString, QString>> splitPairs(const QString &text)
{
    // Example: the text A=1; ;B="x;""y" gives (A, 1) and (B, x;"y). The blank segment is skipped,
    // and inside quotes ';' is kept and "" stands for one quote.
    QList<std::pair<QString, QString>> pairs;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype eq = text.indexOf(QLatin1Char('='), i);
        const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
        // No '=' comes before the next ';', so this stretch holds no pair and must be blank: ";;"
        // and a trailing ";" pass, while "abc;" throws.
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            const QString rest = text.mid(i, semi < 0 ? -1 : semi - i).trimmed();
            if (!rest.isEmpty())
                throw DbError(QStringLiteral("Expected \"key=value\" in the connection text, found \"%1\"").arg(rest));
            i = semi < 0 ? n : semi + 1;
            continue;
        }
        const QString key = text.mid(i, eq - i).trimmed();
        // "=1" throws here, because a value needs a key.
        if (key.isEmpty())
            throw DbError(QStringLiteral("A value without a key in the connection text"));
        i = eq + 1;
        while (i < n && text.at(i).isSpace())
            ++i;
        QString value;
        if (i < n && text.at(i) == QLatin1Char('"')) {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = text.at(i++);
                if (c == QLatin1Char('"')) {
                    // A doubled quote inside a quoted value stands for one quote character and
                    // does not end the value.
                    if (i < n && text.at(i) == QLatin1Char('"')) {
                        value += c;
                        ++i;
                        continue;
                    }
                    closed = true;
                    break;
                }
                value += c;
            }
            if (!closed)
                throw DbError(QStringLiteral("Unterminated quoted value of \"%1\" in the connection text").arg(key));
            while (i < n && text.at(i).isSpace())
                ++i;
            // After the closing quote only blanks and then ';' or the end may follow, so "a"b
            // throws.
            if (i < n && text.at(i) != QLatin1Char(';'))
                throw DbError(QStringLiteral("Expected \";\" after the quoted value of \"%1\"").arg(key));
            ++i;
        } else {
            // The ';' found at the top of the loop lies after the '=', so it is still the first
            // separator after it, and an unquoted value can never hold ';'.
            const qsizetype end = semi < 0 ? n : semi;
            value = text.mid(i, end - i).trimmed();
            i = end + 1;
        }
        pairs.append({key, value});
    }
    return pairs;
}

// splitPairs trims unquoted values and splits at ';', so a value with ';', '=', '"' or blanks at
// its edges is quoted to read back unchanged: a"b becomes "a""b".
QString quoted(const QString &value)
{
    const bool needsQuotes = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('='))
        || value.contains(QLatin1Char('"')) || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!needsQuotes)
        return value;
    QString v = value;
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

QString pair(const char *key, const QString &value)
{
    // Every pair ends with ';', so the pairs can simply be joined; an empty value gives "Key=;".
    return QLatin1String(key) + QLatin1Char('=') + quoted(value) + QLatin1Char(';');
}

// ODBC connection-string value: braces when it holds a separator, '}' doubled inside.
QString odbcValue(const QString &value)
{
    // A value is braced only when needed, and only '}' is doubled: "p;w" becomes {p;w} and "a}b"
    // becomes {a}}b}.
    const bool needsBraces = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{'))
        || value.contains(QLatin1Char('}')) || value.contains(QLatin1Char('='))
        || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!needsBraces)
        return value;
    QString v = value;
    v.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

// libpq keywords that QPSQL passes through its connect options.
constexpr const char *pgOptionKeys[] = {
    "passfile", "channel_binding", "connect_timeout", "client_encoding", "options", "application_name",
    "fallback_application_name", "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count",
    "tcp_user_timeout", "gssencmode", "sslmode", "requiressl", "sslcompression", "sslcert", "sslkey",
    "sslpassword", "sslrootcert", "sslcrl", "sslcrldir", "sslsni", "requirepeer", "ssl_min_protocol_version",
    "ssl_max_protocol_version", "krbsrvname", "gsslib", "service", "target_session_attrs", "load_balance_hosts",
};

// Case-sensitive exact match, so "SSLMode" is not an option key and applyPgKey rejects it.
bool isPgOptionKey(const QString &key)
{
    for (const char *k : pgOptionKeys) {
        if (key == QLatin1String(k))
            return true;
    }
    return false;
}

QString pgQuoted(const QString &value)
{
    // Backslashes are doubled first, so the backslashes added before quotes are not doubled again:
    // it's becomes 'it\'s'. Every value is quoted, plain or not.
    QString v = value;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// Holds what a conninfo string or URI sets until finishPg decides the host and authentication.
// havePassword is set by any password key, even an empty one.
struct PgInfo
{
    ConnectionParams params;
    QStringList options;
    QString hostaddr;
    bool havePassword{false};
};

void applyPgKey(PgInfo &info, const QString &key, const QString &value)
{
    ConnectionParams &p = info.params;
    // Keys compare case-sensitively. A repeated plain key overwrites the earlier one, option keys
    // are appended once per occurrence, and an unknown key throws.
    if (key == u"host") {
        p.host = value;
    } else if (key == u"port") {
        p.port = parsePort(value);
    } else if (key == u"dbname") {
        p.database = value;
    } else if (key == u"user") {
        p.user = value;
    } else if (key == u"password") {
        p.password = value;
        info.havePassword = true;
    } else if (key == u"hostaddr") {
        info.hostaddr = value;
    } else if (isPgOptionKey(key)) {
        // QPSQL turns every ';' of its options into a blank.
        if (value.contains(QLatin1Char(';')))
            throw DbError(QStringLiteral("The value of connection option \"%1\" cannot hold ';'").arg(key));
        // Kept as key='value', ready for QPSQL's connect options; finishPg joins them with ';'.
        info.options << key + QLatin1Char('=') + pgQuoted(value);
    } else {
        throw DbError(QStringLiteral("Unknown PostgreSQL connection option \"%1\"").arg(key));
    }
}

ConnectionParams finishPg(PgInfo info)
{
    ConnectionParams p = info.params;
    // hostaddr alone names the server: show and connect by it.
    if (!info.hostaddr.isEmpty()) {
        if (p.host.isEmpty())
            p.host = info.hostaddr;
        else
            info.options.prepend(QStringLiteral("hostaddr=") + pgQuoted(info.hostaddr));
    }
    p.backend = DbBackend::PostgreSQL;
    // With no password key at all, OS authentication is used; "password=" with an empty value
    // still counts as a password.
    p.osAuthentication = !info.havePassword;
    p.options = info.options.join(QLatin1Char(';'));
    return p;
}

ConnectionParams fromPgUri(const QString &text)
{
    // StrictMode rejects malformed escapes and stray characters, which then throw instead of being
    // guessed at.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        throw DbError(QStringLiteral("Malformed PostgreSQL URI: %1").arg(url.errorString()));
    PgInfo info;
    ConnectionParams &p = info.params;
    p.host = url.host();
    // An absent port reads as -1, so the port keeps its default.
    if (url.port() > 0)
        p.port = url.port();
    // The path "/sales" gives the database "sales"; with no path the database stays empty.
    p.database = url.path().mid(1);
    p.user = url.userName();
    if (!url.password().isNull()) {
        p.password = url.password();
        info.havePassword = true;
    }
    const QUrlQuery query(url);
    // Query parameters follow the same key rules as a conninfo string: "?sslmode=require" becomes
    // an option, and an unknown parameter throws.
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
        applyPgKey(info, key, value);
    return finishPg(info);
}

} // namespace

// Writes the form fromText reads back. Example: PostgreSQL with host db, port 5432, database x, OS
// authentication and no user gives Provider=PostgreSQL;Host=db;Port=5432;Database=x;Integrated
// Security=SSPI;
QString ConnectionParams::toText() const
{
    QString text;
    switch (backend) {
    case DbBackend::SQLite:
        // The SQLite file goes under Data Source, which fromText maps to the server and then moves
        // into databaseFile.
        text = pair("Provider", QStringLiteral("SQLite")) + pair("Data Source", databaseFile);
        break;
    case DbBackend::PostgreSQL:
        text = pair("Provider", QStringLiteral("PostgreSQL")) + pair("Host", host);
        if (port > 0)
            text += pair("Port", QString::number(port));
        text += pair("Database", database);
        // With a password, User ID is written even when it is empty.
        if (!user.isEmpty() || !osAuthentication)
            text += pair("User ID", user);
        text += osAuthentication ? pair("Integrated Security", QStringLiteral("SSPI")) : pair("Password", password);
        break;
    case DbBackend::SqlServer:
        // SQL Server is always written with the ODBC provider; fromText reads the provider and
        // drops the Driver pair.
        text = pair("Provider", QStringLiteral("ODBC")) + pair("Driver", QStringLiteral("FreeTDS")) + pair("Server", host);
        if (port > 0)
            text += pair("Port", QString::number(port));
        text += pair("Database", database);
        if (osAuthentication) {
            if (!user.isEmpty())
                text += pair("UID", user);
            text += pair("Integrated Security", QStringLiteral("SSPI"));
        } else {
            // Without OS authentication, UID and PWD are both written, even when empty.
            text += pair("UID", user) + pair("PWD", password);
        }
        break;
    }
    if (!options.isEmpty())
        text += pair("Options", options);
    return text;
}

ConnectionParams ConnectionParams::fromText(const QString &text)
{
    const auto pairs = splitPairs(text);
    ConnectionParams p;
    QString server;
    QString provider;
    for (const auto &[key, value] : pairs) {
        Field field{};
        // An unknown key such as "Timeout=30" throws instead of being skipped.
        if (!fieldOf(key, &field))
            throw DbError(QStringLiteral("Unknown key \"%1\" in the connection text").arg(key));
        switch (field) {
        case Field::Provider:
            provider = value;
            // Each Provider pair sets the backend again, so the last one wins.
            p.backend = backendOf(value);
            break;
        case Field::Server:
            // The server value waits until the backend is known, because for SQLite it names the
            // file.
            server = value;
            break;
        case Field::Database:
            p.database = value;
            break;
        case Field::Port:
            // An empty "Port=" resets the port to 0, meaning none.
            p.port = value.isEmpty() ? 0 : parsePort(value);
            break;
        case Field::User:
            p.user = value;
            break;
        case Field::Password:
            p.password = value;
            break;
        case Field::Integrated:
            p.osAuthentication = isTrue(value);
            break;
        case Field::Options:
            p.options = value;
            break;
        case Field::Driver:
        case Field::Ignored:
            break;
        }
    }
    if (provider.isEmpty())
        throw DbError(QStringLiteral("The connection text names no Provider"));
    // Once OS authentication is on, any password is dropped, whatever order the keys came in.
    if (p.osAuthentication)
        p.password.clear();
    if (p.backend == DbBackend::SQLite) {
        // Data Source or Server names the file, and Database is the fallback:
        // "Provider=SQLite;Database=a.db" gives the file a.db and an empty database.
        p.databaseFile = server.isEmpty() ? p.database : server;
        p.database.clear();
        if (p.databaseFile.isEmpty())
            throw DbError(QStringLiteral("The connection text names no database file (Data Source)"));
    } else {
        p.host = server;
        // PostgreSQL may keep an empty host (serverText then shows localhost), but SQL Server
        // needs a server.
        if (p.backend == DbBackend::SqlServer && p.host.isEmpty())
            throw DbError(QStringLiteral("The connection text names no server"));
    }
    return p;
}

ConnectionParams ConnectionParams::fromPgConnInfo(const QString &conninfo)
{
    const QString trimmed = conninfo.trimmed();
    // The URI test uses the trimmed text and case-sensitive prefixes; anything else is read as
    // keyword=value pairs.
    if (trimmed.startsWith(QStringLiteral("postgresql://")) || trimmed.startsWith(QStringLiteral("postgres://")))
        return fromPgUri(trimmed);

    PgInfo info;
    const qsizetype n = conninfo.size();
    qsizetype i = 0;
    const auto skipSpaces = [&] {
        while (i < n && conninfo.at(i).isSpace())
            ++i;
    };
    for (;;) {
        skipSpaces();
        if (i >= n)
            break;
        const qsizetype keyStart = i;
        // A key ends at '=' or a blank, and blanks around '=' are allowed: "host = db" works,
        // while "host" or "host db" throws below. An empty key, as in "=x", reaches applyPgKey and
        // throws there.
        while (i < n && conninfo.at(i) != QLatin1Char('=') && !conninfo.at(i).isSpace())
            ++i;
        const QString key = conninfo.mid(keyStart, i - keyStart);
        skipSpaces();
        if (i >= n || conninfo.at(i) != QLatin1Char('='))
            throw DbError(QStringLiteral("Missing \"=\" after \"%1\" in the connection info string").arg(key));
        ++i;
        skipSpaces();
        QString value;
        // A quoted value runs to the next unescaped single quote, and a backslash takes the next
        // character as it is: 'it\'s' gives it's.
        if (i < n && conninfo.at(i) == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = conninfo.at(i++);
                if (c == QLatin1Char('\\') && i < n) {
                    value += conninfo.at(i++);
                } else if (c == QLatin1Char('\'')) {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            if (!closed)
                throw DbError(QStringLiteral("Unterminated quoted value of \"%1\" in the connection info string").arg(key));
        } else {
            while (i < n && !conninfo.at(i).isSpace()) {
                const QChar c = conninfo.at(i++);
                if (c == QLatin1Char('\\') && i < n)
                    value += conninfo.at(i++);
                else
                    value += c;
            }
        }
        applyPgKey(info, key, value);
    }
    return finishPg(info);
}

// PostgreSQL is shown as host:port, with localhost for an empty host. SQL Server is shown as
// host,port, the comma form that odbcConnectionString splits again.
QString ConnectionParams::serverText() const
{
    switch (backend) {
    case DbBackend::SQLite:
        return QStringLiteral("SQLite");
    case DbBackend::PostgreSQL: {
        const QString h = host.isEmpty() ? QStringLiteral("localhost") : host;
        return port > 0 ? h + QLatin1Char(':') + QString::number(port) : h;
    }
    case DbBackend::SqlServer:
        return port > 0 ? host + QLatin1Char(',') + QString::number(port) : host;
    }
    // Reached only for a backend value outside the three cases above.
    return host;
}

QString ConnectionParams::databaseText() const
{
    return backend == DbBackend::SQLite ? databaseFile : database;
}

QString ConnectionParams::odbcConnectionString() const
{
    QString server = host;
    int serverPort = port;
    // A host that already holds ",port" overrides port: host "srv,1433" with port 0 gives
    // Server=srv;Port=1433;, and a bad number after the comma throws in parsePort.
    const qsizetype comma = host.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        server = host.left(comma).trimmed();
        serverPort = parsePort(host.mid(comma + 1));
    }
    QString text = QStringLiteral("Driver={FreeTDS};Server=") + odbcValue(server) + QLatin1Char(';');
    if (serverPort > 0)
        text += QStringLiteral("Port=") + QString::number(serverPort) + QLatin1Char(';');
    if (!database.isEmpty())
        text += QStringLiteral("Database=") + odbcValue(database) + QLatin1Char(';');
    // With OS authentication the user is left out entirely.
    if (osAuthentication)
        text += QStringLiteral("Trusted_Connection=Yes;");
    else
        text += QStringLiteral("UID=") + odbcValue(user) + QStringLiteral(";PWD=") + odbcValue(password) + QLatin1Char(';');
    text += QStringLiteral("TDS_Version=7.4;ClientCharset=UTF-8;");
    if (!options.isEmpty()) {
        // Options are appended as they are, without odbcValue, so they must already be valid ODBC
        // pairs; a ';' is added when they lack one.
        text += options;
        if (!options.endsWith(QLatin1Char(';')))
            text += QLatin1Char(';');
    }
    return text;
}

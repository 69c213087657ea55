#pragma once

#include "db/ConnectionParams.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

class IniDocument;

// A remembered connection that cannot be used; the text names config.ini and what is wrong.
class RememberedConnectionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The connection choices that config.ini remembers, read and written in one place for the
// login dialog and for the programs that connect without it (palvorin-reports export):
//
//   [CONNECTION] TYPE=0|1|2       database file, PostgreSQL server, SQL Server (ODBC)
//   [AUTHENTICATION] TYPE=0|1     operating-system account, database login
//   [SERVERS] [DATABASES] [DBOFILES] [USERS]   one key per name, most recent first
//   [PWD] <login>=<enciphered password>         (palvorin-db encrypt)
//   [OPERATOR] [OPERATOR_PWD]     supervisors who logged in here, and their passwords
class RememberedConnection
{
public:
    enum class Type { DatabaseFile = 0, PostgreSQL = 1, SqlServerOdbc = 2 };

    static constexpr auto DefaultDatabase = "sql_plv_2009";
    static constexpr auto DefaultLogin = "plv_2009";

    Type type{Type::DatabaseFile};
    bool databaseLogin{false};      // AUTHENTICATION/TYPE = 1
    QStringList servers;            // SERVERS
    QStringList databases;          // DATABASES
    QStringList files;              // DBOFILES
    QStringList logins;             // USERS
    QStringList loginsWithPassword; // the keys of PWD
    bool remembered{false};         // config.ini holds a connection type at all

    static RememberedConnection read(const IniDocument &ini);

    // The connection the login dialog offers first: the first entry of each list (the
    // defaults where a list is empty) and the remembered password of the login. Without one,
    // no password is sent, so the PostgreSQL client library takes PGPASSWORD or ~/.pgpass.
    // Throws RememberedConnectionError when nothing is remembered, no server is, or the
    // remembered password cannot be deciphered.
    ConnectionParams firstChoice(const IniDocument &ini) const;

    // What a choice of the connection page reaches.
    static ConnectionParams params(Type type, const QString &server, const QString &database,
                                   bool databaseLogin, const QString &login, const QString &password);
    // "host", "host:port", "[v6addr]:port", "v6addr" or a socket folder, for a PostgreSQL server.
    static void splitHostPort(const QString &server, QString &host, int &port);

    // The password kept under section/name (PWD or OPERATOR_PWD), deciphered; empty when
    // there is none. Throws RememberedConnectionError naming config.ini, the section and key.
    static QString password(const IniDocument &ini, const QString &section, const QString &name);

    // The choices of a successful connection, saved so that the next opening offers them
    // first: the current entry, then the other entries of the box, without repeats.
    struct Choice
    {
        Type type{Type::DatabaseFile};
        QString current;              // the database file, or the server
        QStringList items;            // the other entries of that box
        QString database;             // engine: the database name and its box's entries
        QStringList databaseItems;
        bool databaseLogin{false};
        QString login;
        QStringList loginItems;
        bool rememberPassword{false};
        QString password;
    };
    static void save(IniDocument &ini, const Choice &choice);
};

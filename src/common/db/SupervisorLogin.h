#pragma once

#include "db/ConnectionParams.h"

#include <QString>
#include <QStringList>

class IniDocument;
class TDatos;

// What the connection and login dialog does, without its widgets: try the chosen connection
// and make it the program's, list the supervisors that database knows, admit a supervisor
// who holds the program's permission, and remember who logged in here.
class SupervisorLogin
{
public:
    enum class Result { Admitted, Unknown, NoPermission };   // Unknown: wrong name or password

    SupervisorLogin(TDatos &datos, QString permissionColumn);

    // Opens and closes a test connection with params, then gives them to the program's
    // connection. A database file must exist. Throws DbError.
    void connectTo(const ConnectionParams &params);
    // The supervisors (OPERADORES) of the program's connection, in the table's order.
    // Throws DbError.
    QStringList supervisors();
    // Checks name and password, then the program's permission column. Throws DbError.
    Result check(const QString &name, const QString &password);
    // The program's connection closes (a refused login before the program has its data).
    void disconnect();

    // The supervisor who logged in, and the password when it is to be remembered (else a
    // password remembered before is forgotten).
    static void remember(IniDocument &ini, const QString &name, const QString &password, bool rememberPassword);
    // The supervisor offered first: the only one who ever logged in here, when the database
    // knows that name; else the first of the list.
    static int preselected(const IniDocument &ini, const QStringList &names);

private:
    TDatos &m_datos;
    QString m_permissionColumn;
};

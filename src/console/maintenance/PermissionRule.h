#pragma once

#include <QString>

class DbConnection;

// The one rule by which the console decides whether the current supervisor may run a
// guarded action: the supervisor's row of OPERADORES, the built-in ADMIN granted
// everything, otherwise the permission's column. No widgets; PermissionCheck shows the
// refusal.
class PermissionRule
{
public:
    enum class Permission { Puestos, Grupos, ApagaUno, ApagaTodos, Configuracion };
    enum class Verdict { Allowed, NoOperator, Refused };

    // The built-in operator, compared exactly (upper case).
    static QString adminName() { return QStringLiteral("ADMIN"); }

    static QString column(Permission permission);
    // Throws DbError when the database can't be read.
    static Verdict evaluate(DbConnection &connection, const QString &supervisor, Permission permission);
};

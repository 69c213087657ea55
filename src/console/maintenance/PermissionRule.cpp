/*
 * Maps each guarded action to its OPERADORES bit column. A supervisor's verdict comes from one
 * lookup of that supervisor's row.
 */
#include "PermissionRule.h"

#include "db/DbConnection.h"
#include "db/DbQuery.h"

QString PermissionRule::column(Permission permission)
{
    switch (permission) {
    case Permission::Puestos: return QStringLiteral("CONFPUE");
    case Permission::Grupos: return QStringLiteral("GRUPOS");
    case Permission::ApagaUno: return QStringLiteral("APAGA1");
    case Permission::ApagaTodos: return QStringLiteral("APAGATODOS");
    case Permission::Configuracion: return QStringLiteral("ACCESOCONF");
    }
    // Reached only for a value outside the enum, giving an empty column name.
    return {};
}

PermissionRule::Verdict PermissionRule::evaluate(DbConnection &connection, const QString &supervisor,
                                                 Permission permission)
{
    DbQuery query(connection);
    query.setSql(QStringLiteral("SELECT * FROM OPERADORES WHERE NOMBRE = :nombre"));
    query.setParam(QStringLiteral("nombre"), supervisor);
    query.open();
    // The row test comes before the ADMIN test, so ADMIN without a row is still NoOperator.
    if (query.recordCount() == 0)
        return Verdict::NoOperator;
    if (supervisor == adminName())
        return Verdict::Allowed;
    // Any other supervisor is allowed only when that permission's column reads true.
    return query.asBoolean(column(permission)) ? Verdict::Allowed : Verdict::Refused;
}

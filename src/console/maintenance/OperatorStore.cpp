/*
 * Reads and writes OPERADORES rows for the operators dialog: a name list, one full row by id, and
 * an insert, an update and a delete keyed by name. The eight permission columns come from
 * permissionColumns. Its index i matches permissions[i] in Operator, so byId, insert and update
 * stay aligned by sharing that one array.
 */
#include "OperatorStore.h"

#include "db/DbConnection.h"
#include "db/DbQuery.h"

#include <QSqlQuery>

const std::array<QString, OperatorStore::PermissionCount> &OperatorStore::permissionColumns()
{
    // A function-local static, built on first call; changing the order changes which column each
    // permissions index reads and writes.
    static const std::array<QString, PermissionCount> columns{
        QStringLiteral("ACCESOQM"), QStringLiteral("CONFPUE"), QStringLiteral("GRUPOS"),
        QStringLiteral("APAGA1"), QStringLiteral("APAGATODOS"), QStringLiteral("ACCESOCONF"),
        QStringLiteral("ACCESOINF"), QStringLiteral("ACCESOVISOR")};
    return columns;
}

OperatorStore::OperatorStore(DbConnection &connection)
    : m_connection{connection}
{
}

QList<OperatorStore::Entry> OperatorStore::list()
{
    QList<Entry> entries;
    // NOMBRE comes first and ID second, so value(1) is the id and value(0) the name.
    QSqlQuery query = m_connection.run(QStringLiteral("SELECT NOMBRE, ID FROM Operadores ORDER BY ID ASC"));
    while (query.next())
        entries.append({query.value(1).toInt(), query.value(0).toString()});
    return entries;
}

std::optional<OperatorStore::Operator> OperatorStore::byId(int id)
{
    DbQuery query(m_connection);
    query.setSql(QStringLiteral("SELECT * FROM Operadores WHERE ID = :id"));
    query.setParam(QStringLiteral("id"), id);
    query.open();
    // No matching row gives nullopt; otherwise each permission is read through the same column
    // order insert and update use.
    if (query.recordCount() == 0)
        return std::nullopt;
    Operator op;
    op.id = id;
    op.name = query.asString(QStringLiteral("NOMBRE"));
    op.password = query.asString(QStringLiteral("PASS"));
    for (int i = 0; i < PermissionCount; ++i)
        op.permissions[size_t(i)] = query.asBoolean(permissionColumns()[size_t(i)]);
    return op;
}

bool OperatorStore::nameExists(const QString &name)
{
    QSqlQuery query = m_connection.run(QStringLiteral("SELECT ID FROM operadores WHERE nombre = :nombre"),
                                       {{QStringLiteral("nombre"), name}});
    return query.next();
}

void OperatorStore::insert(const Operator &op)
{
    QString columns = QStringLiteral("NOMBRE,PASS");
    QString values = QStringLiteral(":nombre,:pass");
    QVariantMap params{{QStringLiteral("nombre"), op.name}, {QStringLiteral("pass"), op.password}};
    for (int i = 0; i < PermissionCount; ++i) {
        const QString &column = permissionColumns()[size_t(i)];
        // Column names are fixed literals and only values are bound: after the first pass columns
        // is "NOMBRE,PASS,ACCESOQM" and values ":nombre,:pass,:ACCESOQM".
        columns += u',' + column;
        values += u",:" + column;
        params.insert(column, op.permissions[size_t(i)]);
    }
    m_connection.execute(u"INSERT INTO operadores(" + columns + u") VALUES (" + values + u')', params);
}

void OperatorStore::update(const Operator &op)
{
    QString sets = QStringLiteral("PASS=:pass");
    QVariantMap params{{QStringLiteral("nombre"), op.name}, {QStringLiteral("pass"), op.password}};
    for (int i = 0; i < PermissionCount; ++i) {
        const QString &column = permissionColumns()[size_t(i)];
        // The name is not in the SET list; it only picks the row in the WHERE, so update never
        // renames an operator.
        sets += u',' + column + u"=:" + column;
        params.insert(column, op.permissions[size_t(i)]);
    }
    m_connection.execute(u"UPDATE operadores SET " + sets + u" WHERE nombre = :nombre", params);
}

void OperatorStore::remove(const QString &name)
{
    // Removes every row whose name matches as the database compares names.
    m_connection.execute(QStringLiteral("DELETE FROM operadores WHERE nombre = :nombre"),
                         {{QStringLiteral("nombre"), name}});
}

/*
 * Reads workstation rows from the data module's Puestos table, with each row's group name looked
 * up in Grupos, and writes a workstation's connection state and volume back through the auxiliary
 * query. The reads move the tables' cursors: findByHost leaves Puestos on the host's row and
 * Grupos on its group, and loadAll and loadGroups walk their tables to the end. A table that is
 * not open raises DbError, except in loadGroups, which then returns no rows.
 */
#include "DbWorkstationStore.h"

#include "db/DbError.h"
#include "db/TDatos.h"

#include <QHash>
#include <QStringList>

namespace {

// Turns a missing table into a DbError that names it, so callers can work on a reference and never
// check for null.
DbTable &openTable(TDatos &datos, const QString &name)
{
    DbTable *table = datos.table(name);
    if (!table)
        throw DbError(QStringLiteral("Table %1 is not open").arg(name));
    return *table;
}

} // namespace

std::optional<WorkstationRow> DbWorkstationStore::findByHost(const QString &host)
{
    DbTable &puestos = openTable(m_datos, QStringLiteral("Puestos"));
    // An unknown host gives no row rather than an error.
    if (!puestos.locate(QStringLiteral("host"), host, false))
        return std::nullopt;
    WorkstationRow row{puestos.value(QStringLiteral("host")).toString(),
                       puestos.value(QStringLiteral("id")).toInt(),
                       puestos.value(QStringLiteral("volumen")).toInt(), {}};
    // A null grupo, or a group id with no Grupos row, leaves groupName empty.
    const QVariant group = puestos.value(QStringLiteral("grupo"));
    DbTable &grupos = openTable(m_datos, QStringLiteral("Grupos"));
    if (!group.isNull() && grupos.locate(QStringLiteral("ID"), group.toInt(), false))
        row.groupName = grupos.value(QStringLiteral("Nombre")).toString();
    return row;
}

std::vector<WorkstationRow> DbWorkstationStore::loadAll()
{
    // One pass over each table instead of a search per row; a group id found twice keeps
    // the name of its first row, as a search by id would find.
    DbTable &puestos = openTable(m_datos, QStringLiteral("Puestos"));
    DbTable &grupos = openTable(m_datos, QStringLiteral("Grupos"));
    QHash<int, QString> groupNames;
    for (grupos.first(); !grupos.eof(); grupos.next()) {
        const int id = grupos.value(QStringLiteral("ID")).toInt();
        if (!groupNames.contains(id))
            groupNames.insert(id, grupos.value(QStringLiteral("Nombre")).toString());
    }
    std::vector<WorkstationRow> rows;
    for (puestos.first(); !puestos.eof(); puestos.next()) {
        // A group id that is missing from the hash gives an empty name through QHash::value, the
        // same result as a failed search in findByHost.
        const QVariant group = puestos.value(QStringLiteral("grupo"));
        rows.push_back({puestos.value(QStringLiteral("host")).toString(),
                        puestos.value(QStringLiteral("id")).toInt(),
                        puestos.value(QStringLiteral("volumen")).toInt(),
                        group.isNull() ? QString{} : groupNames.value(group.toInt())});
    }
    return rows;
}

void DbWorkstationStore::saveState(int id, bool disconnected, int volume)
{
    // Three lines joined by newlines; for id 7, disconnected, volume 40 the SQL is "UPDATE PUESTOS
    // SET SINCONEX = 1", ", VOLUMEN = '40'", " WHERE ID = 7". Both numbers go through
    // QString::number, and the volume is written quoted.
    const QStringList lines{
        disconnected ? QStringLiteral("UPDATE PUESTOS SET SINCONEX = 1")
                     : QStringLiteral("UPDATE PUESTOS SET SINCONEX = 0"),
        QStringLiteral(", VOLUMEN = '") + QString::number(volume) + u'\'',
        QStringLiteral(" WHERE ID = ") + QString::number(id),
    };
    // Closing first lets the shared auxiliary query take the new SQL, whatever it held before.
    m_datos.QAuxiliar.close();
    m_datos.QAuxiliar.setSql(lines.join(u'\n'));
    m_datos.QAuxiliar.execSql();
}

std::vector<GroupRow> DbWorkstationStore::loadGroups()
{
    std::vector<GroupRow> rows;
    if (DbTable *grupos = m_datos.table(QStringLiteral("Grupos"))) {
        for (grupos->first(); !grupos->eof(); grupos->next())
            rows.push_back({grupos->value(QStringLiteral("ID")).toInt(), grupos->value(QStringLiteral("Nombre")).toString()});
    }
    return rows;
}

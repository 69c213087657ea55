/*
 * Runs the workstation (puestos) and group (grupos) statements over one borrowed DbConnection,
 * with every value bound. Methods that write several rows pass their work to inTransaction. It
 * commits on success. On DbError it logs, rolls back and rethrows the same error. New ids are read
 * back with MAX over the name that was just inserted. Host and group names are length-checked
 * before the insert or rename that would store them.
 */
#include "MaintenanceService.h"

#include "MaintenanceLog.h"
#include "db/DbConnection.h"
#include "db/DbError.h"

#include <QSqlQuery>

// Only a reference is kept, so the connection must outlive the service; the service opens and
// closes nothing itself.
MaintenanceService::MaintenanceService(DbConnection &connection)
    : m_connection{connection}
{
}

// Only DbError takes the rollback path; work runs between beginTransaction and commit, so a
// failure anywhere inside undoes every statement work issued.
template<typename Work> void MaintenanceService::inTransaction(Work work)
{
    m_connection.beginTransaction();
    try {
        work();
        m_connection.commit();
    } catch (const DbError &error) {
        qCWarning(lcMaintenance) << "rolled back:" << error.message();
        // The rollback has its own try so that a failing rollback is only logged, and the error
        // that is rethrown is still the one from work.
        try {
            m_connection.rollback();
        } catch (const DbError &rollbackError) {
            qCWarning(lcMaintenance) << "rollback failed:" << rollbackError.message();
        }
        // The bare throw rethrows the caught DbError object unchanged, so callers show the
        // database's original message.
        throw;
    }
}

// The count is in QString characters: with HostLength 40, a 41-character host throws here before
// any statement runs.
void MaintenanceService::checkLength(const QString &what, const QString &value, int length)
{
    // The SQLite schema has no length limits; refuse here what the other databases refuse.
    if (value.size() > length)
        throw DbError(QStringLiteral("%1 \"%2\" is longer than %3 characters").arg(what, value).arg(length));
}

bool MaintenanceService::hostExists(const QString &host)
{
    // A one-element list: a non-empty answer means the database found the host under its own
    // comparison rules.
    return !firstRegistered({host}).isEmpty();
}

QString MaintenanceService::firstRegistered(const QStringList &hosts)
{
    // Each host gets its own query and the loop stops at the first hit, so for hosts a, b, c with
    // b and c stored it returns b, spelled as the row stores it.
    for (const QString &host : hosts) {
        QSqlQuery query = m_connection.run(QStringLiteral("SELECT host FROM puestos WHERE host = :host"),
                                           {{QStringLiteral("host"), host}});
        if (query.next())
            return query.value(0).toString();
    }
    return {};
}

int MaintenanceService::addWorkstation(const QString &host, int group)
{
    checkLength(QStringLiteral("Host"), host, HostLength);
    m_connection.execute(QStringLiteral("INSERT INTO puestos (host, grupo) VALUES (:host, :grupo)"),
                         {{QStringLiteral("host"), host}, {QStringLiteral("grupo"), group}});
    // MAX(id) for this host picks the row just inserted; when no row comes back the method returns
    // 0.
    QSqlQuery query = m_connection.run(QStringLiteral("SELECT MAX(id) FROM puestos WHERE host = :host"),
                                       {{QStringLiteral("host"), host}});
    return query.next() ? query.value(0).toInt() : 0;
}

QString MaintenanceService::addWorkstations(const QStringList &hosts, int group)
{
    QString registered;
    // The lambda captures by reference and writes registered. An early return from it still
    // commits an empty transaction, and the name reaches the caller.
    inTransaction([&] {
        // Checked inside the transaction, so nobody slips a host in between.
        registered = firstRegistered(hosts);
        if (!registered.isEmpty())
            return;
        // Length is checked per host inside the loop. If the third of three hosts is too long,
        // DbError is thrown after two inserts, and inTransaction rolls both back.
        for (const QString &host : hosts) {
            checkLength(QStringLiteral("Host"), host, HostLength);
            m_connection.execute(QStringLiteral("INSERT INTO puestos (host, grupo) VALUES (:host, :grupo)"),
                                 {{QStringLiteral("host"), host}, {QStringLiteral("grupo"), group}});
        }
    });
    return registered;
}

void MaintenanceService::editWorkstation(const QString &host, const QString &mac, int group)
{
    // An empty mac is bound as a null QVariant, so the column stores NULL rather than empty text;
    // the row is found by host, not by id.
    m_connection.execute(QStringLiteral("UPDATE puestos SET mac = :mac, grupo = :grupo WHERE host = :host"),
                         {{QStringLiteral("mac"), mac.isEmpty() ? QVariant() : QVariant(mac)},
                          {QStringLiteral("grupo"), group},
                          {QStringLiteral("host"), host}});
}

QString MaintenanceService::macOwner(const QString &mac, const QString &exceptHost)
{
    // All rows with this mac are walked and exceptHost is skipped, so the workstation being edited
    // never counts as the owner of its own address.
    QSqlQuery query = m_connection.run(QStringLiteral("SELECT host FROM puestos WHERE mac = :mac"),
                                       {{QStringLiteral("mac"), mac}});
    while (query.next()) {
        const QString host = query.value(0).toString();
        if (host != exceptHost)
            return host;
    }
    return {};
}

void MaintenanceService::deleteWorkstations(const QList<int> &ids)
{
    // One DELETE per id inside one transaction: either every listed row goes or none does; an
    // empty list commits without writing.
    inTransaction([&] {
        for (int id : ids)
            m_connection.execute(QStringLiteral("DELETE FROM puestos WHERE id = :id"), {{QStringLiteral("id"), id}});
    });
}

void MaintenanceService::moveWorkstations(const QList<int> &ids, int group)
{
    // One UPDATE per id inside one transaction, so a failure part way leaves every listed
    // workstation in its old group.
    inTransaction([&] {
        for (int id : ids)
            m_connection.execute(QStringLiteral("UPDATE puestos SET grupo = :grupo WHERE id = :id"),
                                 {{QStringLiteral("grupo"), group}, {QStringLiteral("id"), id}});
    });
}

int MaintenanceService::addGroup(const QString &name)
{
    checkLength(QStringLiteral("Group"), name, GroupNameLength);
    m_connection.execute(QStringLiteral("INSERT INTO grupos (Nombre) VALUES (:nombre)"),
                         {{QStringLiteral("nombre"), name}});
    // Group names are not unique, so the newest ID with this name is taken as the row just
    // inserted.
    QSqlQuery query = m_connection.run(QStringLiteral("SELECT MAX(ID) FROM grupos WHERE Nombre = :nombre"),
                                       {{QStringLiteral("nombre"), name}});
    return query.next() ? query.value(0).toInt() : 0;
}

void MaintenanceService::renameGroup(int id, const QString &name)
{
    checkLength(QStringLiteral("Group"), name, GroupNameLength);
    m_connection.execute(QStringLiteral("UPDATE grupos SET Nombre = :nombre WHERE ID = :id"),
                         {{QStringLiteral("nombre"), name}, {QStringLiteral("id"), id}});
}

void MaintenanceService::deleteGroup(int id)
{
    inTransaction([&] {
        // Workstations move to group 0 before the group row is deleted. Both steps share a
        // transaction, so a failed delete also undoes the move.
        m_connection.execute(QStringLiteral("UPDATE puestos SET grupo = 0 WHERE grupo = :id"),
                             {{QStringLiteral("id"), id}});
        m_connection.execute(QStringLiteral("DELETE FROM grupos WHERE ID = :id"), {{QStringLiteral("id"), id}});
    });
}

std::optional<int> MaintenanceService::groupByName(const QString &name)
{
    // groupsNamed returns IDs ascending, so among same-named groups the lowest ID wins.
    const QList<int> ids = groupsNamed(name);
    if (ids.isEmpty())
        return std::nullopt;
    return ids.first();
}

QList<int> MaintenanceService::groupsNamed(const QString &name)
{
    QList<int> ids;
    QSqlQuery query = m_connection.run(QStringLiteral("SELECT ID FROM grupos WHERE Nombre = :nombre ORDER BY ID"),
                                       {{QStringLiteral("nombre"), name}});
    while (query.next())
        ids.append(query.value(0).toInt());
    return ids;
}

QList<std::pair<int, QString>> MaintenanceService::groups()
{
    QList<std::pair<int, QString>> rows;
    // No filter: every group row, ordered by ID.
    QSqlQuery query = m_connection.run(QStringLiteral("SELECT ID, Nombre FROM grupos ORDER BY ID"));
    while (query.next())
        rows.append({query.value(0).toInt(), query.value(1).toString()});
    return rows;
}

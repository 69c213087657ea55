#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class DbConnection;

// The database side of workstation and group maintenance. Every name and MAC goes into the
// statements as a bound value. A method that writes more than one row does it in one
// transaction; any failure rolls it back and throws DbError with the database's message,
// so the tables are as they were and the caller's views and live entries need no undoing.
class MaintenanceService
{
public:
    static constexpr int HostLength{40};
    static constexpr int GroupNameLength{50};

    explicit MaintenanceService(DbConnection &connection);

    // Hosts compare as the database compares them (case-insensitively on our schemas).
    bool hostExists(const QString &host);
    // The first of hosts already registered, else empty.
    QString firstRegistered(const QStringList &hosts);

    // Adds one workstation; returns its id.
    int addWorkstation(const QString &host, int group);
    // Adds every host or none: when one of them is registered already nothing is written and
    // its name is returned; otherwise all are inserted in one transaction and empty is returned.
    QString addWorkstations(const QStringList &hosts, int group);
    // mac empty stores null.
    void editWorkstation(const QString &host, const QString &mac, int group);
    // The host of another workstation holding mac, else empty.
    QString macOwner(const QString &mac, const QString &exceptHost);
    void deleteWorkstations(const QList<int> &ids);
    void moveWorkstations(const QList<int> &ids, int group);

    int addGroup(const QString &name);
    void renameGroup(int id, const QString &name);
    // Its workstations go to group 0 and the row is deleted, in one transaction.
    void deleteGroup(int id);
    // The id of the group named name (as the database compares names), if any.
    std::optional<int> groupByName(const QString &name);
    // Every group named name, ascending ID.
    QList<int> groupsNamed(const QString &name);
    // (ID, Nombre) of every group, ascending ID: the order of the group lists.
    QList<std::pair<int, QString>> groups();

private:
    template<typename Work> void inTransaction(Work work);
    void checkLength(const QString &what, const QString &value, int length);

    DbConnection &m_connection;
};

#pragma once

#include <QList>
#include <QString>
#include <array>
#include <optional>

class DbConnection;

// Rows of OPERADORES as the operators dialog reads and writes them; names and passwords
// always bound. Throws DbError with the database's message.
class OperatorStore
{
public:
    static constexpr int NameLength{30};
    static constexpr int PasswordLength{10};
    static constexpr int PermissionCount{8};
    // The permission columns in the order the dialog shows and writes them.
    static const std::array<QString, PermissionCount> &permissionColumns();

    struct Entry
    {
        int id{0};
        QString name;
    };
    struct Operator
    {
        int id{0};
        QString name;
        QString password;
        std::array<bool, PermissionCount> permissions{};
    };

    explicit OperatorStore(DbConnection &connection);

    QList<Entry> list();                           // ascending ID
    std::optional<Operator> byId(int id);
    bool nameExists(const QString &name);          // as the database compares names
    void insert(const Operator &op);               // other bit columns keep their defaults
    // Password and permissions of the row named op.name.
    void update(const Operator &op);
    void remove(const QString &name);

private:
    DbConnection &m_connection;
};

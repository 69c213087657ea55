#pragma once

#include "PermissionRule.h"

#include <QString>
#include <functional>

class DbConnection;
class QWidget;

// The permission check as the console's windows run it before each guarded action: true
// allows; false refuses, the refusal already told to the supervisor (a supervisor without
// a row is refused silently). The texts come from the language object of window.
class PermissionCheck
{
public:
    using SupervisorSource = std::function<QString()>;

    // supervisor: the current supervisor (the login dialog's user box), read at each check.
    PermissionCheck(DbConnection &connection, SupervisorSource supervisor, QWidget *window);

    bool comprobar_permiso_puestos() { return check(PermissionRule::Permission::Puestos); }
    bool comprobar_permiso_grupos() { return check(PermissionRule::Permission::Grupos); }
    // Shutting down the selected workstations (APAGA1) or all of them (APAGATODOS).
    bool comprobar_permiso_apagado(bool all)
    {
        return check(all ? PermissionRule::Permission::ApagaTodos : PermissionRule::Permission::ApagaUno);
    }
    bool comprobar_permiso_configuracion() { return check(PermissionRule::Permission::Configuracion); }

    // A database that can't be read refuses, with the database's message shown.
    bool check(PermissionRule::Permission permission);

    // The refusal text: supervisor, ":", a blank line, then the text of "NoPermiso".
    static QString refusalText(const QString &supervisor, const QString &noPermiso);

private:
    DbConnection &m_connection;
    SupervisorSource m_supervisor;
    QWidget *m_window{nullptr};
};

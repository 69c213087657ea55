#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One workstation chosen for a session, conversation or shut-down action.
struct TSelPuestos
{
    QString Host;
    int Indice{0};          // position in the workstation table
    QStringList Usuarios;   // copy of the entry's users (session and conversation actions)
};

using PuestosElegidos = QList<TSelPuestos>;

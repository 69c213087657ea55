#pragma once

#include <QString>
#include <QtGlobal>

// One session as logind describes it (its manager's list and the session's properties),
// before the agent decides whether and how to report it.
struct LogindSessionRecord
{
    QString id;
    quint32 uid{0};
    QString user;
    QString sessionClass;   // user, greeter, lock-screen, background...
    QString state;          // online, active, closing
    QString type;           // x11, wayland, mir, tty, unspecified
    QString tty;
    QString remoteHost;
};

#pragma once

#include <QString>
#include <QtGlobal>

// One user session on this workstation, as the session source knows it.
struct SessionInfo
{
    enum class Kind { Graphical, Text };
    enum class Display { None, X11, Wayland, Other };

    QString id;          // logind session id (or the fake source's)
    QString user;
    quint32 uid{0};
    Kind kind{Kind::Text};
    Display display{Display::None};
    QString tty;         // text sessions: tty1, pts/0...
    QString remoteHost;  // remote sessions: where from

    bool operator==(const SessionInfo &) const = default;
};

// What the console shows of one session: user, active application, its path, window title.
struct SessionLine
{
    QString user;
    QString application;
    QString path;
    QString title;

    bool operator==(const SessionLine &) const = default;
};

#pragma once

#include <QString>
#include <QtGlobal>

// The active window of a desktop as the session helper reports it.
struct ActiveWindow
{
    quint32 window{0};    // X11: the window; Wayland: a running number of the toplevel
    qint64 pid{0};        // 0 on Wayland
    QString wmInstance;   // WM_CLASS, first string
    QString wmClass;      // WM_CLASS, second string; on Wayland the app_id
    QString title;
    QString application;  // from the matching .desktop file, else WM_CLASS or the app_id
    QString path;         // /proc/PID/exe; on Wayland the matching .desktop file's program

    bool operator==(const ActiveWindow &) const = default;
};

#pragma once

#include <QString>
#include <QtGlobal>

// The active window of a desktop as the session helper reports it.
struct ActiveWindow
{
    quint32 window{0};
    qint64 pid{0};
    QString wmInstance;   // WM_CLASS, first string
    QString wmClass;      // WM_CLASS, second string
    QString title;
    QString application;  // from the matching .desktop file, else WM_CLASS
    QString path;         // /proc/PID/exe

    bool operator==(const ActiveWindow &) const = default;
};

#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>

// Application names from the .desktop files of the XDG data folders, found by the window's
// WM_CLASS or Wayland app_id (StartupWMClass, or the desktop file's name) or by its
// executable (Exec).
class DesktopApps
{
public:
    // Folders to read: $XDG_DATA_HOME and $XDG_DATA_DIRS, each with "applications".
    DesktopApps();

    // The name of the application, or empty when no .desktop file matches.
    QString name(const QString &wmInstance, const QString &wmClass, const QString &executable);
    // The program that the matching .desktop file starts (its Exec line's program, found in
    // PATH), or empty when none matches or the program is not there.
    QString executable(const QString &wmInstance, const QString &wmClass);

private:
    struct Entry
    {
        QString name;
        QString exec;   // the Exec line's program, as written
    };

    const Entry *find(const QString &wmInstance, const QString &wmClass, const QString &executable);
    void scan();
    void read(const QString &file);

    QHash<QString, Entry> m_byWmClass;   // lower-cased StartupWMClass
    QHash<QString, Entry> m_byId;        // lower-cased desktop file id, and its last dotted part
    QHash<QString, Entry> m_byExec;      // lower-cased executable file name
    QString m_language;
    QElapsedTimer m_sinceScan;
};

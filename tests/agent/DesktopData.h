#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The active-window readers' tests: a data folder of the test's own with one .desktop file,
// made the only XDG data folder, and a Spanish locale for the translated name.
inline bool useDesktopFile(const QTemporaryDir &data, const QString &fileName, const QByteArray &content)
{
    if (!QDir{data.path()}.mkpath(QStringLiteral("applications")))
        return false;
    QFile desktop{data.filePath(QStringLiteral("applications/") + fileName)};
    if (!desktop.open(QIODevice::WriteOnly) || desktop.write(content) != content.size())
        return false;
    desktop.close();
    qputenv("XDG_DATA_DIRS", data.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", data.filePath(QStringLiteral("nothing")).toLocal8Bit());
    qputenv("LANG", "es_ES.UTF-8");
    return true;
}

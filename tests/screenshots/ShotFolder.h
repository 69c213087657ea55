#pragma once

#include <QDir>
#include <QString>
#include <QTest>
#include <QWidget>

// Where the pictures go: PALVORIN_SCREENSHOT_DIR (scripts/screenshots sets it).
inline QString shotFolder()
{
    const QString folder = qEnvironmentVariable("PALVORIN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        qFatal("PALVORIN_SCREENSHOT_DIR is not set: run scripts/screenshots");
    QDir().mkpath(folder);
    return folder;
}

// Grabs a window into <folder>/<name>.png; false when it could not be written.
inline bool shoot(QWidget *window, const QString &name)
{
    return window->grab().save(shotFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

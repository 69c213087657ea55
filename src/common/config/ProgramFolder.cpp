/*
 * Finds the folder that program paths hang from: PALVORIN_HOME if set, otherwise the executable's
 * folder once a QCoreApplication exists, otherwise the working directory.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

QString ProgramFolder::path()
{
    const QString home = qEnvironmentVariable("PALVORIN_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(home).absolutePath());
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString ProgramFolder::file(const QString &relativePath)
{
    QString rel = relativePath;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Leading slashes are dropped, so the joined path stays under the program folder.
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    return path() + QLatin1Char('/') + rel;
}

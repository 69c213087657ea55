/*
 * Resolves companion programs and the help page against the program folder and launches them
 * without waiting.
 */
#include "CompanionPrograms.h"

#include "config/ProgramFolder.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

bool CompanionPrograms::existe(const QString &programa)
{
    const QFileInfo ruta(ProgramFolder::file(programa));
    return ruta.isFile() && ruta.isExecutable();
}

bool CompanionPrograms::iniciar(const QString &programa)
{
    // A missing or non-executable program returns false before any start is tried.
    if (!existe(programa))
        return false;
    return QProcess::startDetached(ProgramFolder::file(programa), {});
}

bool CompanionPrograms::abrirAyuda()
{
    const QString ruta = ProgramFolder::file(ayuda());
    if (!QFileInfo::exists(ruta))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(ruta));
}

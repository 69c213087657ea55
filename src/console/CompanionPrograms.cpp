#include "CompanionPrograms.h"

#include "config/ProgramFolder.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

bool CompanionPrograms::iniciar(const QString &programa)
{
    const QString ruta = ProgramFolder::file(programa);
    if (!QFileInfo(ruta).isExecutable())
        return false;
    return QProcess::startDetached(ruta, {});
}

bool CompanionPrograms::abrirAyuda()
{
    const QString ruta = ProgramFolder::file(ayuda());
    if (!QFileInfo::exists(ruta))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(ruta));
}

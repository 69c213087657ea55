#pragma once

#include <QString>

// The programs and help the console's menu starts from the program folder. Nothing waits
// for them, nothing is passed to them, and a missing file is not reported.
class CompanionPrograms
{
public:
    static QString informes() { return QStringLiteral("palvorin-reports"); }
    static QString controlRemoto() { return QStringLiteral("kavrelo"); }
    static QString ayuda() { return QStringLiteral("help/index.html"); }

    // Starts program folder + name, detached; false when it could not be started.
    static bool iniciar(const QString &programa);
    // Opens the shipped HTML help in the desktop's browser.
    static bool abrirAyuda();
};

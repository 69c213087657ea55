#pragma once

#include <QString>

// The programs and help the console's menu starts from the program folder. Nothing waits
// for them and nothing is passed to them; the menu says when the viewer is missing.
class CompanionPrograms
{
public:
    static QString informes() { return QStringLiteral("palvorin-reports"); }
    static QString controlRemoto() { return QStringLiteral("kavrelo"); }
    static QString ayuda() { return QStringLiteral("help/index.html"); }

    // True when program folder + name is an executable file.
    static bool existe(const QString &programa);
    // Starts program folder + name, detached; false when it could not be started.
    static bool iniciar(const QString &programa);
    // Opens the shipped HTML help in the desktop's browser.
    static bool abrirAyuda();
};

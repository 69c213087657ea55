#include "SingleInstanceLock.h"
#include "TFrmMain.h"

#include "db/TDatos.h"
#include "db/TFrmAcceso.h"
#include "lang/WindowLanguage.h"
#include "ui/PalvorinApplication.h"
#include "ui/TFrmAcercade.h"
#include "ui/TFrmSplash.h"

int main(int argc, char *argv[])
{
    PalvorinApplication app(argc, argv, TFrmAcercade::applicationTitle());
    app.setQuitOnLastWindowClosed(false);

    // A second console ends at once, silently; the kernel drops the lock with the process.
    SingleInstanceLock instancia;
    if (!instancia.tryLock())
        return 0;

    auto *splash = new TFrmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->showSplash();

    // Creation order: main window (which creates the conversation queue), data module, login.
    TFrmMain ventana;
    TDatos datos(TDatos::Program::Console);
    TFrmAcceso acceso(datos, {QStringLiteral("ACCESOQM"), ventana.idioma()->language(), &TFrmSplash::closeCurrent, {}},
                      &ventana);
    ventana.setDatos(datos, acceso);
    QObject::connect(&ventana, &TFrmMain::cerrada, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    ventana.show();
    try {
        return app.exec();
    } catch (...) {
        TFrmSplash::closeCurrent();
        throw;
    }
}

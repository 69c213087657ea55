#include "ConsoleFixture.h"

#include "MainMenu.h"
#include "MainPanels.h"
#include "MarkedHeader.h"

#include "config/IniDocument.h"

#include <QAction>
#include <QFileInfo>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// Failures the console meets at its edges: a config.ini that cannot be written, a database
// that fails while the window loads, a companion program that is not installed. Each is
// shown to the supervisor, and the window is left whole or closed, never half done.
class tst_ConsoleFailures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cierreSinPoderGuardar();
    void cargaFallidaTerminaLimpia();
    void escritorioSinPoderGuardar();
    void visorAusente();
};

namespace {

// config.ini cannot be written, not even by root: a folder stands where the file goes.
void bloquearConfig(const ConsoleFixture &f)
{
    QFile::remove(f.config());
    QVERIFY(QDir().mkdir(f.config()));
}

} // namespace

void tst_ConsoleFailures::cierreSinPoderGuardar()
{
    ConsoleFixture f({}, {QStringLiteral("PC01")});
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    bloquearConfig(f);
    QSignalSpy cerrada(&v, &TFrmMain::cerrada);
    f.cerrar();
    // The failed save is reported and the console ends all the same (the program quits on
    // cerrada), instead of running on without a window.
    QCOMPARE(cerrada.count(), 1);
    QVERIFY(!v.isVisible());
    QCOMPARE(f.mensajes.size(), 1);
    QVERIFY2(f.mensajes.first().startsWith(QStringLiteral("No se ha podido guardar la disposición de la ventana")),
             qPrintable(f.mensajes.first()));
    QVERIFY2(f.mensajes.first().contains(QStringLiteral("config.ini")), qPrintable(f.mensajes.first()));
}

void tst_ConsoleFailures::cargaFallidaTerminaLimpia()
{
    ConsoleFixture f({{QStringLiteral("Aula 1"), {QStringLiteral("PC01")}}}, {QStringLiteral("PC02")});
    f.crear();
    TFrmMain &v = *f.ventana;
    // The database loses a table between the login and the loading.
    v.setLogin([&f] {
        if (!f.iniciarSesion())
            return false;
        ConnectionParams params;
        params.backend = DbBackend::SQLite;
        params.databaseFile = f.baseDeDatos();
        DbConnection c;
        c.setParams(params);
        c.open();
        c.execute(QStringLiteral("DROP TABLE puestos"));
        c.close();
        return true;
    });
    QSignalSpy cerrada(&v, &TFrmMain::cerrada);
    v.show();
    QVERIFY(cerrada.wait(20000));
    QCOMPARE(f.mensajes.size(), 1);
    QVERIFY2(f.mensajes.first().startsWith(QStringLiteral("La consola no ha podido cargar sus datos")),
             qPrintable(f.mensajes.first()));
    // Nothing half-loaded stays: painting is back on, no agent is served, and closing wrote
    // no layout.
    QVERIFY(!v.isVisible());
    QVERIFY(v.updatesEnabled());
    QVERIFY(!v.cargado());
    QVERIFY(!v.link());
    QCOMPARE(v.arbol(1)->topLevelItemCount(), 0);
    QVERIFY(!IniDocument::load(f.config()).hasSection(QStringLiteral("FrmMain")));
}

void tst_ConsoleFailures::escritorioSinPoderGuardar()
{
    ConsoleFixture f({}, {QStringLiteral("PC01")});
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    v.cabeceraRejilla()->resizeSection(0, 260);
    v.PanelDeNavegacionClick();
    bloquearConfig(f);
    v.menu()->item(u"RestaurarEscritorioPredeterminado"_s)->trigger();
    QCOMPARE(f.mensajes.size(), 1);
    QVERIFY2(f.mensajes.first().startsWith(QStringLiteral("No se ha podido restaurar el escritorio predeterminado")),
             qPrintable(f.mensajes.first()));
    // The desktop itself is restored, and the window paints again.
    QVERIFY(v.updatesEnabled());
    QVERIFY(v.paneles()->navegacionVisible());
    QCOMPARE(v.cabeceraRejilla()->sectionSize(0), 350);
}

void tst_ConsoleFailures::visorAusente()
{
    ConsoleFixture f({}, {QStringLiteral("PC01")});
    QVERIFY(f.arrancar());
    QAction *consola = f.ventana->menu()->item(u"Consoladecontrolremoto"_s);
    consola->trigger();
    QCOMPARE(f.mensajes.size(), 1);
    QVERIFY2(f.mensajes.first().contains(QStringLiteral("kavrelo")), qPrintable(f.mensajes.first()));

    // Once the viewer is in the program folder, the item starts it.
    const QString visor = QDir(f.home()).filePath(QStringLiteral("kavrelo"));
    const QString marca = QDir(f.home()).filePath(QStringLiteral("kavrelo-started"));
    {
        QFile guion(visor);
        QVERIFY(guion.open(QIODevice::WriteOnly));
        guion.write("#!/bin/sh\ntouch \"$PALVORIN_HOME/kavrelo-started\"\n");
    }
    QFile::setPermissions(visor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    f.mensajes.clear();
    consola->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marca), 10000);
    QVERIFY(f.mensajes.isEmpty());
}

QTEST_MAIN(tst_ConsoleFailures)
#include "tst_ConsoleFailures.moc"

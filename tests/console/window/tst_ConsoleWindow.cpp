#include "ConsoleFixture.h"

#include "ActionBar.h"
#include "ActionsPanel.h"
#include "ConversationsPanel.h"
#include "MainMenu.h"
#include "MainPanels.h"
#include "MarkedHeader.h"
#include "NavigationPane.h"
#include "SupervisionGrid.h"
#include "WorkstationList.h"

#include "agentlink/AgentLink.h"
#include "agentlink/ListaPuestos.h"
#include "agentlink/TTareaCliente.h"
#include "config/IniDocument.h"
#include "config/TextCodec.h"

#include "TFrmColaMensajes.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMutexLocker>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStatusBar>
#include <QTcpSocket>
#include <QTreeWidget>

namespace {

QStringList hostsDeRejilla(TFrmMain &v)
{
    QStringList out;
    QMutexLocker bloqueo{&v.lista()->lock()};
    for (int r = 1; r <= v.rejilla()->numeroPuestos() && r < SupervisionGrid::kFilas; ++r)
        out << v.rejilla()->entradaDeFila(r)->Host;
    return out;
}

QStringList numerados(const QString &prefijo, int desde, int hasta)
{
    QStringList out;
    for (int i = desde; i <= hasta; ++i)
        out << prefijo + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

IniDocument leerConfig(const ConsoleFixture &f)
{
    return IniDocument::load(f.config());
}

} // namespace

class tst_ConsoleWindow : public QObject
{
    Q_OBJECT

private slots:
    void arranqueSinDisposicion();
    void loginCanceladoNoEscribe();
    void disposicionGuardadaYRestaurada();
    void navegacionOcultaDesactivaIr();
    void iconosDeEstado_data();
    void iconosDeEstado();
    void sesentaPuestosCuarentaYNueveFilas();
    void ordenarPorEquipo();
    void seleccionPorNodo();
    void filtroPorGrupo();
    void listaDeEquiposOrdenada();
    void repintaSoloLaFilaDelAgente();
    void tabulador();
    void barrasDeAcciones();
    void anclajeDeLaCola();
    void cambioDeSupervisorCancelado();
};

void tst_ConsoleWindow::arranqueSinDisposicion()
{
    ConsoleFixture f({{QStringLiteral("Aula 1"), {QStringLiteral("PC02"), QStringLiteral("PC01")}}},
                     {QStringLiteral("PC03")});
    QVERIFY(!QFileInfo::exists(f.config()));
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;

    // Loading: the supervisor in the status bar, the grid on the root, sorted ascending.
    QCOMPARE(v.panelEstado(0)->text(), QStringLiteral("Operador: ADMIN"));
    QCOMPARE(v.navegacion()->activePage(), int(TFrmMain::kPaginaSupervision));
    QCOMPARE(hostsDeRejilla(v), (QStringList{"PC01", "PC02", "PC03"}));
    QCOMPARE(v.cabeceraRejilla()->marca(0), 0);
    QCOMPARE(v.arbol(1)->topLevelItem(0)->text(0), QStringLiteral("Todos los grupos"));
    QCOMPARE(v.arbol(1)->topLevelItem(0)->childCount(), 1);
    QVERIFY(v.link()->SS.isListening());
    QVERIFY(v.link()->TimerPuestos.isActive());
    QCOMPARE(v.lista()->count(), 3);
    // The default desktop: every panel shown, the grid's columns 350 and 50.
    QVERIFY(v.isMaximized());
    QCOMPARE(v.cabeceraRejilla()->sectionSize(0), 350);
    QCOMPARE(v.cabeceraRejilla()->sectionSize(1), 50);
    QVERIFY(v.paneles()->navegacionVisible() && v.paneles()->accionesVisible() && v.paneles()->mensajesVisible());
    QVERIFY(f.mensajes.isEmpty());

    f.cerrar();
    const IniDocument c = leerConfig(f);
    for (const char *seccion : {"FrmMain", "JvNavegacion", "JvNavegacionUp", "JvMensajes", "FrmColaMensajes",
                                "JvAcciones", "JvAccionesMensajes", "JvStatusBar"}) {
        for (const char *clave : {"Visible", "Left", "Top", "Width", "Height", "UndockWidth", "UndockHeight",
                                  "Floating"})
            QVERIFY2(c.hasKey(QLatin1String(seccion), QLatin1String(clave)), seccion);
    }
    QVERIFY(c.boolValue("FrmMain", "Maximized", false));
    QCOMPARE(c.intValue("JvNavegacionUp", "MaximizedCount", 0), 2);
    QCOMPARE(c.intValue("JvContenidoHeaderStringGrid0", "Width0", 0), 350);
    QCOMPARE(c.intValue("JvContenidoHeaderStringGrid0", "ColumnSort", -5), 0);
    QCOMPARE(c.intValue("JvContenidoHeaderStringGrid0", "Sort", -5), 0);
    QVERIFY(!c.hasSection("JvContenidoStringGrid"));   // read only
}

void tst_ConsoleWindow::loginCanceladoNoEscribe()
{
    ConsoleFixture f({}, {QStringLiteral("PC01")});
    IniFile(f.config()).writeString("Language", "Language", "1");
    const QByteArray antes = [&] {
        QFile fichero(f.config());
        fichero.open(QIODevice::ReadOnly);
        return fichero.readAll();
    }();
    QVERIFY(f.arrancar(false));
    QVERIFY(!f.ventana->isVisible());
    QVERIFY(!f.ventana->cargado());
    QVERIFY(!f.ventana->link());
    QFile fichero(f.config());
    QVERIFY(fichero.open(QIODevice::ReadOnly));
    QCOMPARE(fichero.readAll(), antes);
}

void tst_ConsoleWindow::disposicionGuardadaYRestaurada()
{
    ConsoleFixture f({}, {QStringLiteral("PC01")});
    {
        IniFile ini(f.config());
        ini.update([](IniDocument &c) {
            c.setValue("FrmMain", "Maximized", "0");
            c.setValue("FrmMain", "Left", "40");
            c.setValue("FrmMain", "Top", "30");
            c.setValue("FrmMain", "Width", "1000");
            c.setValue("FrmMain", "Height", "700");
            c.setValue("JvNavegacion", "Width", "180");
            c.setValue("JvAccionesMensajes", "Width", "230");
            c.setValue("JvMensajes", "Height", "150");
            c.setValue("JvNavegacionUp", "MaximizedCount", "1");
            c.setValue("JvStatusBar", "Visible", "0");
            c.setValue("JvContenidoHeaderStringGrid0", "Width0", "260");
            c.setValue("JvContenidoHeaderStringGrid0", "Width1", "60");
            c.setValue("JvContenidoHeaderStringGrid0", "ColumnSort", "0");
            c.setValue("JvContenidoHeaderStringGrid0", "Sort", "1");
        });
    }
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    QVERIFY(!v.isMaximized());
    QCOMPARE(v.size(), QSize(1000, 700));
    QCOMPARE(v.paneles()->anchoNavegacion(), 180);
    QCOMPARE(v.paneles()->anchoDerecho(), 230);
    QCOMPARE(v.paneles()->alturaMensajes(), 150);
    QCOMPARE(v.navegacion()->maximizedCount(), 1);
    QVERIFY(v.statusBar()->isHidden());
    QCOMPARE(v.menu()->imagen("BarraDeEstado"), 11);
    QCOMPARE(v.cabeceraRejilla()->sectionSize(0), 260);
    QCOMPARE(v.cabeceraRejilla()->marca(0), 1);   // a stored descending sort stays

    v.paneles()->setAnchoNavegacion(200);
    f.cerrar();
    const IniDocument c = leerConfig(f);
    QVERIFY(!c.boolValue("FrmMain", "Maximized", true));
    QCOMPARE(c.intValue("FrmMain", "Width", 0), 1000);
    QCOMPARE(c.intValue("JvNavegacion", "Width", 0), 200);
    QCOMPARE(c.intValue("JvAccionesMensajes", "Width", 0), 230);
    QVERIFY(!c.boolValue("JvStatusBar", "Visible", true));
    QCOMPARE(c.intValue("JvNavegacionUp", "MaximizedCount", 0), 1);
    QCOMPARE(c.intValue("JvContenidoHeaderStringGrid0", "Sort", 0), 1);

    // A second start reads back what the first wrote.
    f.liberar();
    QVERIFY(f.arrancar());
    QCOMPARE(f.ventana->paneles()->anchoNavegacion(), 200);
    QVERIFY(f.ventana->statusBar()->isHidden());
}

void tst_ConsoleWindow::navegacionOcultaDesactivaIr()
{
    ConsoleFixture f({}, {QStringLiteral("PC01")});
    IniFile(f.config()).update([](IniDocument &c) {
        c.setValue("FrmMain", "Maximized", "1");
        c.setValue("FrmMain", "Width", "300");
        c.setValue("JvNavegacion", "Visible", "0");
    });
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    QVERIFY(v.isMaximized());   // whatever the stored size
    QVERIFY(!v.paneles()->navegacionVisible());
    QVERIFY(!v.menu()->item("Equipos")->isEnabled());
    QVERIFY(!v.menu()->item("Supervision")->isEnabled());
    QCOMPARE(v.menu()->imagen("PanelDeNavegacion"), 3);
    v.menu()->item("PanelDeNavegacion")->trigger();
    QVERIFY(v.paneles()->navegacionVisible());
    QVERIFY(v.menu()->item("Equipos")->isEnabled());
    QCOMPARE(v.menu()->imagen("PanelDeNavegacion"), 2);
}

void tst_ConsoleWindow::iconosDeEstado_data()
{
    QTest::addColumn<QString>("valor");
    QTest::addColumn<bool>("delFichero");
    QTest::newRow("file and number 0") << QStringLiteral("icono.png,0") << true;
    QTest::newRow("file without number") << QStringLiteral("icono.png") << true;
    QTest::newRow("no comma, no file") << QStringLiteral("nada") << false;
    QTest::newRow("missing file") << QStringLiteral("falta.ico,3") << false;
    QTest::newRow("empty") << QString() << false;
}

void tst_ConsoleWindow::iconosDeEstado()
{
    QFETCH(QString, valor);
    QFETCH(bool, delFichero);
    ConsoleFixture f({}, {QStringLiteral("PC01")});
    QImage rojo(16, 16, QImage::Format_ARGB32);
    rojo.fill(Qt::red);
    QVERIFY(rojo.save(f.home() + QStringLiteral("/icono.png")));
    IniFile(f.config()).writeString("JvContenidoStringGrid", "Icon1", valor);
    QVERIFY(f.arrancar());
    const QImage icono = f.ventana->imagenes().iconoEstado(1).toImage();
    if (delFichero)
        QCOMPARE(icono.pixelColor(8, 8), QColor(Qt::red));
    else
        QCOMPARE(icono, f.ventana->imagenes().StringGrid.pixmap(5).toImage());
}

void tst_ConsoleWindow::sesentaPuestosCuarentaYNueveFilas()
{
    QStringList hosts = numerados(QStringLiteral("PC"), 1, 60);
    std::reverse(hosts.begin(), hosts.end());
    ConsoleFixture f({}, hosts);
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    QCOMPARE(v.rejilla()->numeroPuestos(), 60);
    const QStringList filas = hostsDeRejilla(v);
    QCOMPARE(filas.size(), 49);
    QCOMPARE(filas.first(), QStringLiteral("PC01"));
    QCOMPARE(filas.last(), QStringLiteral("PC49"));
    // Row 0 is never drawn; rows past the workstations keep the default height.
    QCOMPARE(v.rejilla()->alturaFila(0), 0);
    QCOMPARE(v.rejilla()->alturaFila(1), 20);
    QVERIFY(v.rejilla()->alturaTotalPuestos() == 49 * 20);
}

void tst_ConsoleWindow::ordenarPorEquipo()
{
    ConsoleFixture f({}, {QStringLiteral("b2"), QStringLiteral("B1"), QStringLiteral("a3")});
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    // Byte order: upper case before lower case.
    QCOMPARE(hostsDeRejilla(v), (QStringList{"B1", "a3", "b2"}));
    v.JvContenidoHeaderStringGridSectionClick(0);
    QCOMPARE(v.cabeceraRejilla()->marca(0), 1);
    QCOMPARE(hostsDeRejilla(v), (QStringList{"b2", "a3", "B1"}));
    v.JvContenidoHeaderStringGridSectionClick(0);
    QCOMPARE(v.cabeceraRejilla()->marca(0), 0);
    QCOMPARE(hostsDeRejilla(v), (QStringList{"B1", "a3", "b2"}));
    // Every entry's Fila follows its row.
    QMutexLocker bloqueo{&v.lista()->lock()};
    for (int r = 1; r <= 3; ++r)
        QCOMPARE(v.rejilla()->entradaDeFila(r)->Fila, r);
}

void tst_ConsoleWindow::seleccionPorNodo()
{
    ConsoleFixture f({{QStringLiteral("Aula"), {QStringLiteral("PC01"), QStringLiteral("PC02")}}},
                     numerados(QStringLiteral("PX"), 1, 3));
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    SupervisionGrid &g = *v.rejilla();
    const auto clic = [&](int fila, Qt::KeyboardModifiers mod = {}) {
        QTest::mouseClick(g.viewport(), Qt::LeftButton, mod, g.rectFila(fila).center());
    };
    clic(1);
    clic(2, Qt::ShiftModifier);
    clic(4, Qt::ShiftModifier);
    QCOMPARE(g.filasSeleccionadas(), (QList<int>{1, 2, 4}));
    QCOMPARE(g.filaActual(), 1);
    clic(3);
    QCOMPARE(g.filasSeleccionadas(), QList<int>{3});
    QCOMPARE(g.filaActual(), 3);

    // Another node keeps a selection of its own; coming back restores this one.
    QTreeWidgetItem *raiz = v.arbol(1)->topLevelItem(0);
    v.arbol(1)->setCurrentItem(raiz->child(0));
    QCOMPARE(hostsDeRejilla(v), (QStringList{"PC01", "PC02"}));
    QVERIFY(g.filasSeleccionadas().isEmpty());
    clic(2);
    v.arbol(1)->setCurrentItem(raiz);
    QCOMPARE(g.filasSeleccionadas(), QList<int>{3});
    v.arbol(1)->setCurrentItem(raiz->child(0));
    QCOMPARE(g.filasSeleccionadas(), QList<int>{2});

    // A click below the workstations clears the selection.
    clic(10);
    QVERIFY(g.filasSeleccionadas().isEmpty());
    QCOMPARE(g.filaActual(), 0);
}

void tst_ConsoleWindow::filtroPorGrupo()
{
    // Two groups with one name: both nodes show the workstations of both.
    ConsoleFixture f({{QStringLiteral("Aula"), {QStringLiteral("PC01")}}, {QStringLiteral("Aula"), {QStringLiteral("PC02")}},
                      {QStringLiteral("Otra"), {QStringLiteral("PC03")}}},
                     {QStringLiteral("PC04")});
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    QTreeWidgetItem *raiz = v.arbol(1)->topLevelItem(0);
    QCOMPARE(raiz->childCount(), 3);
    v.arbol(1)->setCurrentItem(raiz->child(1));
    QCOMPARE(hostsDeRejilla(v), (QStringList{"PC01", "PC02"}));
    v.arbol(1)->setCurrentItem(raiz->child(2));
    QCOMPARE(hostsDeRejilla(v), QStringList{"PC03"});
    QMutexLocker bloqueo{&v.lista()->lock()};
    QCOMPARE(v.lista()->buscarHost("PC01")->Fila, -1);
}

void tst_ConsoleWindow::listaDeEquiposOrdenada()
{
    ConsoleFixture f({{QStringLiteral("beta"), {QStringLiteral("pc02")}}, {QStringLiteral("Alfa"), {QStringLiteral("PC03")}}},
                     {QStringLiteral("PC01")});
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    v.menu()->item("Equipos")->trigger();
    WorkstationList &l = *v.listaPuestos();
    QVERIFY(l.isVisible());
    QVERIFY(!v.rejilla()->isVisible());
    // Default mark 0 on column 0 (the default desktop): descending, case ignored.
    QCOMPARE(l.captions(), (QStringList{"  PC03", "  pc02", "  PC01"}));
    l.JvContenidoListViewColumnClick(1);
    QCOMPARE(l.cabecera().marca(1), 1);
    QCOMPARE(l.cabecera().marca(0), -1);
    // Ascending on Grupo: no group (a single space) first.
    QCOMPARE(l.captions(), (QStringList{"  PC01", "  PC03", "  pc02"}));
    QCOMPARE(l.topLevelItem(0)->text(1), QStringLiteral(" "));
    l.JvContenidoListViewColumnClick(1);
    QCOMPARE(l.cabecera().marca(1), 0);
    QCOMPARE(l.captions(), (QStringList{"  pc02", "  PC03", "  PC01"}));
    // Group node of the first tree: only its workstations.
    v.arbol(0)->setCurrentItem(v.arbol(0)->topLevelItem(0)->child(1));
    QCOMPARE(l.captions(), QStringList{"  PC03"});
    QCOMPARE(l.topLevelItem(0)->data(0, WorkstationList::kRolId).toInt(), 2);
}

void tst_ConsoleWindow::repintaSoloLaFilaDelAgente()
{
    ConsoleFixture f({}, numerados(QStringLiteral("PC"), 1, 5));
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    SupervisionGrid &g = *v.rejilla();
    QSignalSpy repintadas(&g, &SupervisionGrid::filaRepintada);

    QTcpSocket agente;
    agente.connectToHost(QHostAddress::LocalHost, v.link()->SS.serverPort());
    QVERIFY(agente.waitForConnected(5000));
    agente.write("pc03\tAula 2\tACK\tana\tWord\tC:\\w.exe\tDoc1\rluis\t\t\t\r");
    QVERIFY(agente.waitForReadyRead(5000));
    QTRY_VERIFY_WITH_TIMEOUT(g.alturaFila(3) == 20 + 2 * 80, 5000);
    QTRY_VERIFY(!repintadas.isEmpty());
    for (const QList<QVariant> &r : repintadas)
        QCOMPARE(r.at(0).toInt(), 3);
    QCOMPARE(g.alturaFila(2), 20);
    QCOMPARE(g.alturaFila(4), 20);
    {
        QMutexLocker bloqueo{&v.lista()->lock()};
        const TTareaCliente *e = g.entradaDeFila(3);
        QCOMPARE(e->Usuarios, (QStringList{"ana", "luis"}));
        QCOMPARE(e->Etiqueta, QStringLiteral("Aula 2"));
    }
    // A chat line reaches the conversation queue at the workstation timer's tick.
    agente.write("PC03\tAula 2\tMSG\tana\thola");
    QVERIFY(agente.waitForReadyRead(5000));
    v.link()->TimerPuestosTimer();
    QTreeWidget *cola = v.colaMensajes()->JvListViewMensajes();
    QCOMPARE(cola->topLevelItemCount(), 1);
    QCOMPARE(TFrmColaMensajes::Pendientes(cola->topLevelItem(0)), QStringList{"hola"});
}

void tst_ConsoleWindow::tabulador()
{
    ConsoleFixture f({}, {QStringLiteral("PC01")});
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    v.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&v));
    QWidget *barras = v.panelAcciones()->panelBarras();
    QWidget *cola = v.colaMensajes()->JvListViewMensajes();
    const auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };

    v.arbol(1)->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), v.arbol(1));
    tab();
    QCOMPARE(QApplication::focusWidget(), v.rejilla());
    QCOMPARE(v.rejilla()->filasSeleccionadas(), QList<int>{1});   // entering selects row 1
    tab();
    QCOMPARE(QApplication::focusWidget(), barras);
    QCOMPARE(v.panelAcciones()->marca(), 0);
    tab();
    QCOMPARE(QApplication::focusWidget(), cola);
    tab();
    QCOMPARE(QApplication::focusWidget(), v.arbol(1));

    // With the actions panel hidden the view leads to the queue; with the navigation
    // panel hidden too the queue leads back to the view.
    v.AccionesClick();
    v.PanelDeNavegacionClick();
    v.rejilla()->setFocus();
    tab();
    QCOMPARE(QApplication::focusWidget(), cola);
    tab();
    QCOMPARE(QApplication::focusWidget(), v.rejilla());

    // Up and Down move the mark over the action bars' lines, wrapping; Enter on a header
    // collapses its bar.
    v.AccionesClick();
    barras->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), barras);
    const int lineas = v.panelAcciones()->numeroLineas();
    QCOMPARE(lineas, 3);   // three shown bars, no items yet
    QTest::keyClick(barras, Qt::Key_Down);
    QCOMPARE(v.panelAcciones()->marca(), 0);
    QTest::keyClick(barras, Qt::Key_Up);
    QCOMPARE(v.panelAcciones()->marca(), lineas - 1);
    QTest::keyClick(barras, Qt::Key_Down);
    QCOMPARE(v.panelAcciones()->marca(), 0);

    // The wheel turns into arrow keys for the focused control.
    QWheelEvent rueda(QPointF(5, 5), barras->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(barras, &rueda);
    QCOMPARE(v.panelAcciones()->marca(), 1);
}

void tst_ConsoleWindow::barrasDeAcciones()
{
    ConsoleFixture f({}, {QStringLiteral("PC01")});
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    ActionsPanel &p = *v.panelAcciones();
    QCOMPARE(p.barra(0)->caption(), QStringLiteral("Acciones de sesión"));
    QVERIFY(p.barra(3)->isHidden());
    const QPointer<ActionBar> primera = p.barra(0);
    v.menu()->item("Equipos")->trigger();
    // The bars are made again for the page.
    QVERIFY(primera.isNull());
    QCOMPARE(p.barra(0)->caption(), QStringLiteral("Acciones de equipos"));
    QVERIFY(p.barra(2)->isHidden());

    // Items (filled by the pages' actions) make a bar collapsible and the panel scroll.
    for (int i = 0; i < 12; ++i)
        p.barra(0)->addItem(new QAction(QStringLiteral("item %1").arg(i), p.barra(0)));
    QVERIFY(p.barra(0)->botonPlegarVisible());
    QVERIFY(!p.barra(1)->botonPlegarVisible());
    v.paneles()->setAlturaMensajes(v.paneles()->derecho()->height() - 120);
    QTRY_VERIFY(p.barraDesplazamiento()->isVisible());
    QCOMPARE(p.barraDesplazamiento()->maximum(), 2 + 12);
    p.barraDesplazamiento()->setValue(2);
    QVERIFY(p.barra(0)->cabeceraDesplazada());
    QCOMPARE(p.barra(0)->sizeHint().height(), 11 * ActionBar::kAlturaItem + 2 * ActionBar::kMargen);
    p.barraDesplazamiento()->setValue(0);
    p.barra(0)->setCollapsed(true);
    QCOMPARE(p.barra(0)->colorCuerpo(), ActionBar::kCuerpoPlegado);
    QTRY_VERIFY(!p.barraDesplazamiento()->isVisible());
}

void tst_ConsoleWindow::anclajeDeLaCola()
{
    ConsoleFixture f({}, {QStringLiteral("PC01")});
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    ConversationsPanel &m = *v.panelMensajes();
    m.desanclar();
    QVERIFY(m.flotando());
    QVERIFY(v.colaMensajes()->isWindow());
    QVERIFY(m.zonaAnclaje()->isVisible());
    QCOMPARE(v.paneles()->alturaMensajes(), ConversationsPanel::kAlturaMinima);
    QVERIFY(!v.paneles()->derecho()->handle(1)->isEnabled());
    auto *enlace = m.findChild<QLabel *>(QStringLiteral("JvMensajesAnclajeLabel"));
    emit enlace->linkActivated(QStringLiteral("#"));
    QVERIFY(!m.flotando());
    QVERIFY(!v.colaMensajes()->isWindow());
    QVERIFY(m.zonaAnclaje()->isHidden());
    QVERIFY(v.paneles()->derecho()->handle(1)->isEnabled());

    // Hiding actions and conversations hides the right panel; showing one brings it back.
    const int ancho = v.paneles()->anchoDerecho();
    v.AccionesClick();
    v.MensajesClick();
    QVERIFY(!v.paneles()->derechoVisible());
    QVERIFY(v.colaMensajes()->isHidden());
    v.MensajesClick();
    QVERIFY(v.paneles()->derechoVisible());
    QCOMPARE(v.paneles()->anchoDerecho(), ancho);
    // The queue's own closing hides the conversations panel.
    v.colaMensajes()->close();
    QVERIFY(!v.paneles()->mensajesVisible());
    QCOMPARE(v.menu()->imagen("Mensajes"), 9);
}

void tst_ConsoleWindow::cambioDeSupervisorCancelado()
{
    ConsoleFixture f({}, {QStringLiteral("PC01")});
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    QTimer::singleShot(0, f.acceso.get(), [&] { f.acceso->reject(); });
    v.CambiodeSupervisorClick();
    QVERIFY(f.acceso->LoginOnly);
    QCOMPARE(v.panelEstado(0)->text(), QStringLiteral("Operador: ADMIN"));
    QCOMPARE(f.acceso->supervisor(), QStringLiteral("ADMIN"));
}

QTEST_MAIN(tst_ConsoleWindow)
#include "tst_ConsoleWindow.moc"

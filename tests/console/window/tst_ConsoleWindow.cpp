/*
 * Qt Test suite that drives the console's main window, TFrmMain, through a ConsoleFixture and
 * checks the results on its widgets and in its config file. Every test builds a fixture from a
 * list of groups with their member hosts and a list of loose hosts. It starts the console with
 * arrancar, acts on slots, menu actions, synthetic mouse, key and wheel events or a real agent
 * socket, and then asserts on the window or on the config.ini that cerrar writes. Tests that
 * restart call cerrar, then liberar, then arrancar again, and must fetch the window anew
 * afterwards. The helpers in the anonymous namespace read the grid's hosts, build numbered host
 * names, reload the config, drag splitter handles and put the window in a normal state.
 */
#include "ConsoleFixture.h"

#include "ActionBar.h"
#include "ActionsPanel.h"
#include "ConversationsPanel.h"
#include "MainMenu.h"
#include "MainPanels.h"
#include "GradientHeader.h"
#include "MarkedHeader.h"
#include "NavigationPane.h"
#include "ResizeRules.h"
#include "SupervisionGrid.h"
#include "WorkstationList.h"
#include "XpMenuStyle.h"

#include "agentlink/AgentLink.h"
#include "agentlink/ListaPuestos.h"
#include "agentlink/TTareaCliente.h"
#include "config/IniDocument.h"
#include "config/IniFile.h"
#include "config/TextCodec.h"

#include "TFrmColaMensajes.h"
#include "TFrmMen.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStatusBar>
#include <QTcpSocket>
#include <QTextEdit>
#include <QToolButton>
#include <QWheelEvent>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Returns the Host of each grid row from row 1 up to the workstation count, and stops short of
// SupervisionGrid::kFilas. The sixty-workstation test below expects 49 names from it, so a grid
// with more workstations than rows yields only the drawn rows.
QStringList hostsDeRejilla(TFrmMain &v)
{
    QStringList out;
    // The lock that locked() returns lives for the whole loop, and entradaDeFila reads rows
    // through it, so the entries can't change while their hosts are collected.
    const auto tabla = v.lista()->locked();
    for (int r = 1; r <= v.rejilla()->numeroPuestos() && r < SupervisionGrid::kFilas; ++r)
        out << v.rejilla()->entradaDeFila(tabla, r)->Host;
    return out;
}

// Builds prefix plus a two-digit, zero-padded number for each value from desde to hasta inclusive.
// For example, ("PC", 1, 3) gives PC01, PC02 and PC03. The width of 2 is a minimum, so 100 would
// print three digits, and desde greater than hasta gives an empty list.
QStringList numerados(const QString &prefijo, int desde, int hasta)
{
    QStringList out;
    for (int i = desde; i <= hasta; ++i)
        out << prefijo + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

// Reads the file fresh from disk, so it must be called after cerrar for the window's writes to
// show.
IniDocument leerConfig(const ConsoleFixture &f)
{
    return IniDocument::load(f.config());
}

// Drags a splitter handle by the given distance, the way the mouse does.
void arrastrar(QWidget *handle, const QPoint &distancia)
{
    // The press starts at the handle's centre, in handle coordinates, and each event also gets the
    // matching global position.
    const QPoint desde = handle->rect().center();
    const QPoint hasta = desde + distancia;
    const QPoint globalDesde = handle->mapToGlobal(desde);
    const QPoint globalHasta = handle->mapToGlobal(hasta);
    QMouseEvent pulsar(QEvent::MouseButtonPress, desde, globalDesde, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &pulsar);
    // A move carries no button of its own, only the held left button in its buttons state, as a
    // real drag does.
    QMouseEvent mover(QEvent::MouseMove, hasta, globalHasta, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers synchronously, so the splitter has acted on the whole drag by the time
    // arrastrar returns.
    QApplication::sendEvent(handle, &mover);
    QMouseEvent soltar(QEvent::MouseButtonRelease, hasta, globalHasta, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &soltar);
}

// A console in a normal (not maximized) window of the given size.
void ventanaNormal(TFrmMain &v, const QSize &tamano)
{
    // The console starts maximized by default, so showNormal comes first. Otherwise the resize
    // would not give the requested size.
    v.showNormal();
    v.resize(tamano);
    // QTRY_COMPARE polls, because the platform may apply the new geometry only after events are
    // processed.
    QTRY_COMPARE(v.size(), tamano);
}

} // namespace

// Each private slot is run by QTest as one test. A slot ending in _data supplies the rows for the
// slot of the same name without that suffix.
class tst_ConsoleWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
    void captionsEnterosAlEscritorioPredeterminado_data();
    void captionsEnterosAlEscritorioPredeterminado();
    void anclajeDeLaCola();
    void tamanoMinimoDeLaVentana();
    void splittersRechazados();
    void menusXp();
    void cambioDeSupervisorCancelado();
    void alturasAlVolverALaRejilla();
    void panelesOcultosConservanSuAncho();
    void paginaActivaNoCambiaNada();
    void ruedaPorMuescas_data();
    void ruedaPorMuescas();
    void marcaEnBarraDesplazada();
};

void tst_ConsoleWindow::arranqueSinDisposicion()
{
    // The grid lists all three hosts, so the group members and the loose host all count as
    // workstations. The tree gets one child per group under its root.
    ConsoleFixture f({{QStringLiteral("Aula 1"), {QStringLiteral("PC02"), QStringLiteral("PC01")}}},
                     {QStringLiteral("PC03")});
    // The config file must not exist yet, so every value checked below comes from the built-in
    // defaults.
    QVERIFY(!QFileInfo::exists(f.config()));
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;

    // Loading: the supervisor in the status bar, the grid on the root, sorted ascending.
    QCOMPARE(v.panelEstado(0)->text(), QStringLiteral("Operador: ADMIN"));
    QCOMPARE(v.navegacion()->activePage(), int(TFrmMain::kPaginaSupervision));
    QCOMPARE(hostsDeRejilla(v), (QStringList{u"PC01"_s, u"PC02"_s, u"PC03"_s}));
    // On the grid's header, mark 0 stands for an ascending sort on that column. ordenarPorEquipo
    // shows that 1 is descending.
    QCOMPARE(v.cabeceraRejilla()->marca(0), 0);
    QCOMPARE(v.arbol(1)->topLevelItem(0)->text(0), QStringLiteral("Todos los grupos"));
    QCOMPARE(v.arbol(1)->topLevelItem(0)->childCount(), 1);
    // After loading, the agent link is already listening on SS and the workstation timer is
    // running.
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
    // Each of these sections gets all eight geometry keys on close, whether the panel is visible
    // or floating or neither.
    for (const char *seccion : {"FrmMain", "JvNavegacion", "JvNavegacionUp", "JvMensajes", "FrmColaMensajes",
                                "JvAcciones", "JvAccionesMensajes", "JvStatusBar"}) {
        for (const char *clave : {"Visible", "Left", "Top", "Width", "Height", "UndockWidth", "UndockHeight",
                                  "Floating"})
            QVERIFY2(c.hasKey(QLatin1String(seccion), QLatin1String(clave)), seccion);
    }
    QVERIFY(c.boolValue(u"FrmMain"_s, u"Maximized"_s, false));
    // The fallback values of 0 and -5 differ from the expected values, so a key that is missing
    // fails the check instead of matching by chance.
    QCOMPARE(c.intValue(u"JvNavegacionUp"_s, u"MaximizedCount"_s, 0), 2);
    QCOMPARE(c.intValue(u"JvContenidoHeaderStringGrid0"_s, u"Width0"_s, 0), 350);
    QCOMPARE(c.intValue(u"JvContenidoHeaderStringGrid0"_s, u"ColumnSort"_s, -5), 0);
    QCOMPARE(c.intValue(u"JvContenidoHeaderStringGrid0"_s, u"Sort"_s, -5), 0);
    QVERIFY(!c.hasSection(u"JvContenidoStringGrid"_s));   // read only
}

// With arrancar(false) the start call still succeeds, but the window stays hidden, unloaded and
// without a link. The config file must keep the exact bytes it had before.
void tst_ConsoleWindow::loginCanceladoNoEscribe()
{
    ConsoleFixture f({}, {QStringLiteral("PC01")});
    // Seeds the file with one key, so there are real bytes to compare afterwards.
    IniFile(f.config()).writeString(u"Language"_s, u"Language"_s, u"1"_s);
    // The lambda runs at once and closes its QFile when it returns, before the console starts.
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
        // The block ends the IniFile's life before arrancar reads the same file.
        IniFile ini(f.config());
        ini.update([](IniDocument &c) {
            c.setValue(u"FrmMain"_s, u"Maximized"_s, u"0"_s);
            c.setValue(u"FrmMain"_s, u"Left"_s, u"40"_s);
            c.setValue(u"FrmMain"_s, u"Top"_s, u"30"_s);
            c.setValue(u"FrmMain"_s, u"Width"_s, u"1000"_s);
            c.setValue(u"FrmMain"_s, u"Height"_s, u"700"_s);
            c.setValue(u"JvNavegacion"_s, u"Width"_s, u"180"_s);
            c.setValue(u"JvAccionesMensajes"_s, u"Width"_s, u"230"_s);
            c.setValue(u"JvMensajes"_s, u"Height"_s, u"150"_s);
            c.setValue(u"JvNavegacionUp"_s, u"MaximizedCount"_s, u"1"_s);
            c.setValue(u"JvStatusBar"_s, u"Visible"_s, u"0"_s);
            c.setValue(u"JvContenidoHeaderStringGrid0"_s, u"Width0"_s, u"260"_s);
            c.setValue(u"JvContenidoHeaderStringGrid0"_s, u"Width1"_s, u"60"_s);
            c.setValue(u"JvContenidoHeaderStringGrid0"_s, u"ColumnSort"_s, u"0"_s);
            c.setValue(u"JvContenidoHeaderStringGrid0"_s, u"Sort"_s, u"1"_s);
        });
    }
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    // Maximized=0 lets the stored Left, Top, Width and Height decide the window's geometry.
    QVERIFY(!v.isMaximized());
    QCOMPARE(v.size(), QSize(1000, 700));
    QCOMPARE(v.paneles()->anchoNavegacion(), 180);
    QCOMPARE(v.paneles()->anchoDerecho(), 230);
    QCOMPARE(v.paneles()->alturaMensajes(), 150);
    QCOMPARE(v.navegacion()->maximizedCount(), 1);
    QVERIFY(v.statusBar()->isHidden());
    // The menu item's image index follows the stored hidden state of the status bar.
    QCOMPARE(v.menu()->imagen(u"BarraDeEstado"_s), 11);
    QCOMPARE(v.cabeceraRejilla()->sectionSize(0), 260);
    QCOMPARE(v.cabeceraRejilla()->marca(0), 1);   // a stored descending sort stays

    // Only the navigation width changes at run time, so the file written by the next close mixes
    // one live value with values restored unchanged.
    v.paneles()->setAnchoNavegacion(200);
    f.cerrar();
    const IniDocument c = leerConfig(f);
    QVERIFY(!c.boolValue(u"FrmMain"_s, u"Maximized"_s, true));
    QCOMPARE(c.intValue(u"FrmMain"_s, u"Width"_s, 0), 1000);
    QCOMPARE(c.intValue(u"JvNavegacion"_s, u"Width"_s, 0), 200);
    QCOMPARE(c.intValue(u"JvAccionesMensajes"_s, u"Width"_s, 0), 230);
    QVERIFY(!c.boolValue(u"JvStatusBar"_s, u"Visible"_s, true));
    QCOMPARE(c.intValue(u"JvNavegacionUp"_s, u"MaximizedCount"_s, 0), 1);
    QCOMPARE(c.intValue(u"JvContenidoHeaderStringGrid0"_s, u"Sort"_s, 0), 1);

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
        // Maximized=1 overrides the stored width of 300, and the navigation panel starts hidden.
        c.setValue(u"FrmMain"_s, u"Maximized"_s, u"1"_s);
        c.setValue(u"FrmMain"_s, u"Width"_s, u"300"_s);
        c.setValue(u"JvNavegacion"_s, u"Visible"_s, u"0"_s);
    });
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    QVERIFY(v.isMaximized());   // whatever the stored size
    QVERIFY(!v.paneles()->navegacionVisible());
    // While the navigation panel is hidden, the page items Equipos and Supervision are disabled.
    // Showing the panel enables them again and switches the item's image index.
    QVERIFY(!v.menu()->item(u"Equipos"_s)->isEnabled());
    QVERIFY(!v.menu()->item(u"Supervision"_s)->isEnabled());
    QCOMPARE(v.menu()->imagen(u"PanelDeNavegacion"_s), 3);
    v.menu()->item(u"PanelDeNavegacion"_s)->trigger();
    QVERIFY(v.paneles()->navegacionVisible());
    QVERIFY(v.menu()->item(u"Equipos"_s)->isEnabled());
    QCOMPARE(v.menu()->imagen(u"PanelDeNavegacion"_s), 2);
}

void tst_ConsoleWindow::iconosDeEstado_data()
{
    // valor is written to Icon1 as it stands. delFichero says whether the red picture saved in the
    // fixture's home should end up as status icon 1.
    QTest::addColumn<QString>("valor");
    QTest::addColumn<bool>("delFichero");
    QTest::newRow("file and number 0") << QStringLiteral("icono.png,0") << true;
    QTest::newRow("file without number") << QStringLiteral("icono.png") << true;
    QTest::newRow("no comma, no file") << QStringLiteral("nada") << false;
    QTest::newRow("missing file") << QStringLiteral("falta.ico,3") << false;
    // An empty QString writes an empty value for the key.
    QTest::newRow("empty") << QString() << false;
}

void tst_ConsoleWindow::iconosDeEstado()
{
    QFETCH(QString, valor);
    QFETCH(bool, delFichero);
    ConsoleFixture f({}, {QStringLiteral("PC01")});
    QImage rojo(16, 16, QImage::Format_ARGB32);
    rojo.fill(Qt::red);
    // Saves a 16 by 16 red picture to the fixture's home, where the "icono.png" entries find it by
    // its bare name.
    QVERIFY(rojo.save(f.home() + QStringLiteral("/icono.png")));
    IniFile(f.config()).writeString(u"JvContenidoStringGrid"_s, u"Icon1"_s, valor);
    QVERIFY(f.arrancar());
    const QImage icono = f.ventana->imagenes().iconoEstado(1).toImage();
    // Row by row: a readable file, with or without an index after a comma, gives red at the centre
    // pixel (8, 8). A value without a comma, a missing file or an empty value falls back to
    // picture 5 of the StringGrid image list.
    if (delFichero)
        QCOMPARE(icono.pixelColor(8, 8), QColor(Qt::red));
    else
        QCOMPARE(icono, f.ventana->imagenes().StringGrid.pixmap(5).toImage());
}

void tst_ConsoleWindow::sesentaPuestosCuarentaYNueveFilas()
{
    // Sixty hosts, PC01 to PC60, are handed over in reverse, so the ascending PC01 at the top
    // comes from the grid's sort and not from insertion order.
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
    // All 49 drawn rows have the default height of 20, so the total is 49 * 20 = 980.
    QVERIFY(v.rejilla()->alturaTotalPuestos() == 49 * 20);
}

void tst_ConsoleWindow::ordenarPorEquipo()
{
    // Under byte order, 'B' (0x42) sorts before 'a' (0x61), and 'a' before 'b' (0x62). That gives
    // B1, a3, b2 where a case-insensitive sort would give a3, B1, b2.
    ConsoleFixture f({}, {QStringLiteral("b2"), QStringLiteral("B1"), QStringLiteral("a3")});
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    // Byte order: upper case before lower case.
    QCOMPARE(hostsDeRejilla(v), (QStringList{u"B1"_s, u"a3"_s, u"b2"_s}));
    // Each click on section 0 toggles between mark 0 (ascending) and mark 1 (descending) and sorts
    // the rows again.
    v.JvContenidoHeaderStringGridSectionClick(0);
    QCOMPARE(v.cabeceraRejilla()->marca(0), 1);
    QCOMPARE(hostsDeRejilla(v), (QStringList{u"b2"_s, u"a3"_s, u"B1"_s}));
    v.JvContenidoHeaderStringGridSectionClick(0);
    QCOMPARE(v.cabeceraRejilla()->marca(0), 0);
    QCOMPARE(hostsDeRejilla(v), (QStringList{u"B1"_s, u"a3"_s, u"b2"_s}));
    // Every entry's Fila follows its row.
    const auto tabla = v.lista()->locked();
    // After a re-sort, each entry's Fila must equal the row it is drawn in.
    for (int r = 1; r <= 3; ++r)
        QCOMPARE(v.rejilla()->entradaDeFila(tabla, r)->Fila, r);
}

void tst_ConsoleWindow::seleccionPorNodo()
{
    // Five workstations. The root shows PC01, PC02, PX01, PX02 and PX03 in that order, and the
    // Aula node shows only PC01 and PC02.
    ConsoleFixture f({{QStringLiteral("Aula"), {QStringLiteral("PC01"), QStringLiteral("PC02")}}},
                     numerados(QStringLiteral("PX"), 1, 3));
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    SupervisionGrid &g = *v.rejilla();
    // Clicks the centre of the given row's rectangle on the grid's viewport, with optional
    // modifiers.
    const auto clic = [&](int fila, Qt::KeyboardModifiers mod = {}) {
        QTest::mouseClick(g.viewport(), Qt::LeftButton, mod, g.rectFila(fila).center());
    };
    clic(1);
    clic(2, Qt::ShiftModifier);
    clic(4, Qt::ShiftModifier);
    // Shift-clicks on rows 2 and 4 add those rows one by one and don't fill a range: row 3 stays
    // out. The current row stays on the first, unmodified click.
    QCOMPARE(g.filasSeleccionadas(), (QList<int>{1, 2, 4}));
    QCOMPARE(g.filaActual(), 1);
    // A plain click replaces the whole selection and moves the current row.
    clic(3);
    QCOMPARE(g.filasSeleccionadas(), QList<int>{3});
    QCOMPARE(g.filaActual(), 3);

    // Another node keeps a selection of its own; coming back restores this one.
    QTreeWidgetItem *raiz = v.arbol(1)->topLevelItem(0);
    v.arbol(1)->setCurrentItem(raiz->child(0));
    QCOMPARE(hostsDeRejilla(v), (QStringList{u"PC01"_s, u"PC02"_s}));
    QVERIFY(g.filasSeleccionadas().isEmpty());
    // The Aula node starts with an empty selection of its own. Row 2 chosen here must survive the
    // trip to the root and back.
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
    // The two groups named Aula stay separate nodes, so the root has three children.
    QCOMPARE(raiz->childCount(), 3);
    // child(1) is expected to be an Aula node and child(2) to be Otra.
    v.arbol(1)->setCurrentItem(raiz->child(1));
    QCOMPARE(hostsDeRejilla(v), (QStringList{u"PC01"_s, u"PC02"_s}));
    v.arbol(1)->setCurrentItem(raiz->child(2));
    QCOMPARE(hostsDeRejilla(v), QStringList{u"PC03"_s});
    const auto tabla = v.lista()->locked();
    // The current node is now Otra, which shows only PC03. A workstation that is not shown has
    // Fila -1.
    QCOMPARE(tabla.findHost(QStringLiteral("PC01"))->Fila, -1);
}

void tst_ConsoleWindow::listaDeEquiposOrdenada()
{
    ConsoleFixture f({{QStringLiteral("beta"), {QStringLiteral("pc02")}}, {QStringLiteral("Alfa"), {QStringLiteral("PC03")}}},
                     {QStringLiteral("PC01")});
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    // The Equipos item swaps the grid for the workstation list.
    v.menu()->item(u"Equipos"_s)->trigger();
    WorkstationList &l = *v.listaPuestos();
    QVERIFY(l.isVisible());
    QVERIFY(!v.rejilla()->isVisible());
    // Default mark 0 on column 0 (the default desktop): descending, case ignored.
    QCOMPARE(l.captions(), (QStringList{u"  PC03"_s, u"  pc02"_s, u"  PC01"_s}));
    // Clicking column 1 puts mark 1 on it and clears column 0 to -1. On this list, mark 1 sorts
    // ascending.
    l.JvContenidoListViewColumnClick(1);
    QCOMPARE(l.cabecera().marca(1), 1);
    QCOMPARE(l.cabecera().marca(0), -1);
    // Ascending on Grupo: no group (a single space) first.
    QCOMPARE(l.captions(), (QStringList{u"  PC01"_s, u"  PC03"_s, u"  pc02"_s}));
    QCOMPARE(l.topLevelItem(0)->text(1), QStringLiteral(" "));
    // A second click sets mark 0 and reverses the order to descending.
    l.JvContenidoListViewColumnClick(1);
    QCOMPARE(l.cabecera().marca(1), 0);
    QCOMPARE(l.captions(), (QStringList{u"  pc02"_s, u"  PC03"_s, u"  PC01"_s}));
    // Group node of the first tree: only its workstations.
    v.arbol(0)->setCurrentItem(v.arbol(0)->topLevelItem(0)->child(1));
    QCOMPARE(l.captions(), QStringList{u"  PC03"_s});
    QCOMPARE(l.topLevelItem(0)->data(0, WorkstationList::kRolId).toInt(), 2);
}

void tst_ConsoleWindow::repintaSoloLaFilaDelAgente()
{
    ConsoleFixture f({}, numerados(QStringLiteral("PC"), 1, 5));
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    SupervisionGrid &g = *v.rejilla();
    // Records the row number of each filaRepintada emission, so the test can check that no other
    // row was repainted.
    QSignalSpy repintadas(&g, &SupervisionGrid::filaRepintada);

    QTcpSocket agente;
    // A real TCP client plays the agent against the link's listening server on localhost.
    agente.connectToHost(QHostAddress::LocalHost, v.link()->SS.serverPort());
    QVERIFY(agente.waitForConnected(5000));
    // Two CR-terminated records with tab-separated fields. The first is an ACK from pc03 (lower
    // case) with user ana, and the second adds user luis. They land on row PC03, so the host match
    // ignores case.
    agente.write("pc03\tAula 2\tACK\tana\tWord\tC:\\w.exe\tDoc1\rluis\t\t\t\r");
    // Waits for the console's reply, so the records have reached the link before the checks poll.
    QVERIFY(agente.waitForReadyRead(5000));
    // Each user adds 80 to the base row height of 20, so two users give 20 + 2 * 80 = 180.
    QTRY_VERIFY_WITH_TIMEOUT(g.alturaFila(3) == 20 + 2 * 80, 5000);
    QTRY_VERIFY(!repintadas.isEmpty());
    for (const QList<QVariant> &r : repintadas)
        QCOMPARE(r.at(0).toInt(), 3);
    QCOMPARE(g.alturaFila(2), 20);
    QCOMPARE(g.alturaFila(4), 20);
    {
        const auto tabla = v.lista()->locked();
        const TTareaCliente *e = g.entradaDeFila(tabla, 3);
        QCOMPARE(e->Usuarios, (QStringList{u"ana"_s, u"luis"_s}));
        QCOMPARE(e->Etiqueta, QStringLiteral("Aula 2"));
    }
    // A chat line reaches the conversation queue at the workstation timer's tick.
    agente.write("PC03\tAula 2\tMSG\tana\thola");
    QVERIFY(agente.waitForReadyRead(5000));
    // The timer slot is called directly. Queued chat lines reach the conversation queue only on
    // that tick.
    v.link()->TimerPuestosTimer();
    QTreeWidget *cola = v.colaMensajes()->JvListViewMensajes();
    QCOMPARE(cola->topLevelItemCount(), 1);
    QCOMPARE(TFrmColaMensajes::Pendientes(cola->topLevelItem(0)), QStringList{u"hola"_s});
    // An agent that ends its line with CR: the queue keeps what it sent, the conversation
    // window shows the line without the break.
    agente.write("PC03\tAula 2\tMSG\tana\tadi\xc3\xb3s\r");
    QVERIFY(agente.waitForReadyRead(5000));
    v.link()->TimerPuestosTimer();
    // The queue keeps the CR as received, while the conversation window shows the line without it.
    QCOMPARE(TFrmColaMensajes::Pendientes(cola->topLevelItem(0)), (QStringList{u"hola"_s, u"adiós\r"_qs}));
    // Opening the queue entry creates one conversation window, whose EditUp shows each pending
    // line under a "Recibido" line.
    v.colaMensajes()->AbrirEntrada(cola->topLevelItem(0));
    QCOMPARE(v.colaMensajes()->Conversaciones().size(), 1);
    TFrmMen *ventana = v.colaMensajes()->Conversaciones().first();
    QCOMPARE(ventana->findChild<QTextEdit *>(QStringLiteral("EditUp"))->toPlainText(),
             u"Recibido\nhola\nRecibido\nadiós"_qs);
    ventana->close();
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
    // Sends Tab to whatever widget has focus at that moment, so each call moves on from where the
    // previous one left the focus.
    const auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };

    v.arbol(1)->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), v.arbol(1));
    tab();
    QCOMPARE(QApplication::focusWidget(), v.rejilla());
    // Tabbing into the grid selects row 1.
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
    // Three shown bars; row 1 (not connected) is offered power-on, and the group its two actions.
    QCOMPARE(lineas, 3 + 3);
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

void tst_ConsoleWindow::captionsEnterosAlEscritorioPredeterminado_data()
{
    // Value written to the Language key and passed to AplicarIdioma: 1 for Spanish and 2 for
    // English.
    QTest::addColumn<int>("idioma");
    QTest::newRow("Español") << 1;
    QTest::newRow("English") << 2;
}

// On a small screen (the test platform's 800 pixels) the default desktop still gives the
// actions panel the width that shows every bar's caption of both pages whole.
void tst_ConsoleWindow::captionsEnterosAlEscritorioPredeterminado()
{
    QFETCH(int, idioma);
    ConsoleFixture f({{QStringLiteral("Aula 1"), {QStringLiteral("PC01")}}});
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    // The language is stored in the config before AplicarIdioma runs, and the window fills the
    // screen's available area before the default desktop is restored.
    IniFile(f.config()).writeInteger(QStringLiteral("Language"), QStringLiteral("Language"), idioma);
    v.AplicarIdioma(idioma);
    v.setGeometry(v.screen()->availableGeometry());
    v.RestaurarEscritorioPredeterminadoClick();
    // Checks both pages. The bars are rebuilt on each page switch, so the panel and its bars are
    // fetched again inside the loop.
    for (const bool equipos : {false, true}) {
        if (equipos)
            v.EquiposClick();
        else
            v.SupervisionClick();
        // Lets the new bars lay out before their captions are measured.
        QCoreApplication::processEvents();
        ActionsPanel &p = *v.panelAcciones();
        for (int b = 0; b < ActionsPanel::kBarras; ++b) {
            const ActionBar &barra = *p.barra(b);
            if (!barra.isHidden())
                QVERIFY2(barra.captionCompleto(), qPrintable(barra.caption() + u' ' + QString::number(barra.width())));
        }
    }
}

void tst_ConsoleWindow::barrasDeAcciones()
{
    ConsoleFixture f({}, {QStringLiteral("PC01")});
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    ActionsPanel &p = *v.panelAcciones();
    QCOMPARE(p.barra(0)->caption(), QStringLiteral("Acciones de sesión"));
    QVERIFY(p.barra(3)->isHidden());
    // QPointer turns null when the bar it tracks is deleted, which the page switch below does.
    const QPointer<ActionBar> primera = p.barra(0);
    v.menu()->item(u"Equipos"_s)->trigger();
    // The bars are made again for the page.
    QVERIFY(primera.isNull());
    QCOMPARE(p.barra(0)->caption(), QStringLiteral("Acciones de equipos"));
    QVERIFY(p.barra(2)->isHidden());

    // The page's actions fill the bars (nothing selected: "add" of the workstations; "add"
    // and "HabWOL" of the groups); more items make the panel scroll.
    QCOMPARE(p.barra(0)->itemsVisibles().size(), 1);
    QCOMPARE(p.barra(1)->itemsVisibles().size(), 2);
    // Twelve added items bring bar 0 to thirteen visible items, enough to show its fold button.
    for (int i = 0; i < 12; ++i)
        p.barra(0)->addItem(new QAction(QStringLiteral("item %1").arg(i), p.barra(0)));
    QVERIFY(p.barra(0)->botonPlegarVisible());
    // Leaves the action bars 120 pixels of the right panel, so the scroll bar must appear.
    v.paneles()->setAlturaMensajes(v.paneles()->derecho()->height() - 120);
    QTRY_VERIFY(p.barraDesplazamiento()->isVisible());
    // The test expects a range of 17, written as 2 + 13 + 2, where 13 is bar 0's item count.
    QCOMPARE(p.barraDesplazamiento()->maximum(), 2 + 13 + 2);
    // Scrolling by 2 moves bar 0's header out of view.
    p.barraDesplazamiento()->setValue(2);
    QVERIFY(p.barra(0)->cabeceraDesplazada());
    QCOMPARE(p.barra(0)->sizeHint().height(), 12 * 23 + 2 * 5);
    p.barraDesplazamiento()->setValue(0);
    // A collapsed bar paints its body grey. With bars 0 and 1 both collapsed, the content fits and
    // the scroll bar hides.
    p.barra(0)->setCollapsed(true);
    QCOMPARE(p.barra(0)->colorCuerpo(), QColor(128, 128, 128));
    p.barra(1)->setCollapsed(true);
    QTRY_VERIFY(!p.barraDesplazamiento()->isVisible());
}

void tst_ConsoleWindow::anclajeDeLaCola()
{
    ConsoleFixture f({}, {QStringLiteral("PC01")});
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    ConversationsPanel &m = *v.panelMensajes();
    // When undocked, the queue becomes its own window, the dock zone shows, the conversations area
    // shrinks to 50 and the right splitter's handle 1 is disabled.
    m.desanclar();
    QVERIFY(m.flotando());
    QVERIFY(v.colaMensajes()->isWindow());
    QVERIFY(m.zonaAnclaje()->isVisible());
    QCOMPARE(v.paneles()->alturaMensajes(), 50);
    QVERIFY(!v.paneles()->derecho()->handle(1)->isEnabled());
    auto *enlace = m.findChild<QLabel *>(QStringLiteral("JvMensajesAnclajeLabel"));
    // Emitting the anchor label's linkActivated docks the queue back and reverses each of those
    // states.
    Q_EMIT enlace->linkActivated(QStringLiteral("#"));
    QVERIFY(!m.flotando());
    QVERIFY(!v.colaMensajes()->isWindow());
    QVERIFY(m.zonaAnclaje()->isHidden());
    QVERIFY(v.paneles()->derecho()->handle(1)->isEnabled());

    // Dropped elsewhere the queue keeps floating; dropped with the pointer on the anchor
    // zone it docks.
    m.desanclar();
    QWidget *cola = v.colaMensajes();
    const QPoint zona = m.zonaAnclaje()->mapToGlobal(m.zonaAnclaje()->rect().center());
    // The pointer is placed on the dock zone. The docking decision goes by the pointer and not by
    // where the queue window lands.
    QCursor::setPos(zona);
    QSignalSpy comprobada(&m, &ConversationsPanel::dropChecked);
    // Moving the queue 60 pixels past the zone's centre triggers a drop check. dropChecked reports
    // false and the queue keeps floating.
    cola->move(zona + QPoint(60, 60));
    QVERIFY(comprobada.wait(5000));
    QCOMPARE(comprobada.first().first().toBool(), false);
    QVERIFY(m.flotando());
    // Moving it again, with the pointer still on the zone, docks the queue. QTRY waits for the
    // check.
    cola->move(zona - QPoint(20, 8));
    QTRY_VERIFY(!m.flotando());
    QVERIFY(m.zonaAnclaje()->isHidden());

    // Hiding actions and conversations hides the right panel; showing one brings it back.
    const int ancho = v.paneles()->anchoDerecho();
    // Hiding both the actions and the conversations hides the whole right panel, queue included.
    // Showing conversations again restores the width saved in ancho.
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
    QCOMPARE(v.menu()->imagen(u"Mensajes"_s), 9);
}

void tst_ConsoleWindow::tamanoMinimoDeLaVentana()
{
    ConsoleFixture f({}, {QStringLiteral("PC01")});
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    ventanaNormal(v, QSize(780, 560));
    v.paneles()->setAnchoNavegacion(150);
    v.paneles()->setAnchoDerecho(120);
    // The minimum width is computed by ResizeRules from the window's current measures. The minimum
    // height is fixed at 300 here.
    const int ancho = ResizeRules::anchoMinimo(v.medidas());
    QVERIFY(ancho < 780);
    QCOMPARE(v.minimumSize(), QSize(ancho, 300));

    // Smaller than the rules allow: refused down to the minimum.
    v.resize(300, 200);
    // A request of 300 by 200 is clamped to the minimum in both directions.
    QTRY_COMPARE(v.size(), QSize(ancho, 300));

    // A wider grid section puts the window below its minimum: it may grow, not shrink.
    v.cabeceraRejilla()->resizeSection(0, v.cabeceraRejilla()->sectionSize(0) + 40);
    QCOMPARE(ResizeRules::anchoMinimo(v.medidas()), ancho + 40);
    // Step by step: ancho - 10 stays at ancho, ancho + 20 is accepted, and ancho + 10 is refused
    // because the window may not shrink while below its new minimum.
    v.resize(ancho - 10, 400);
    QCOMPARE(v.width(), ancho);
    v.resize(ancho + 20, 400);
    QCOMPARE(v.width(), ancho + 20);
    v.resize(ancho + 10, 400);
    QCOMPARE(v.width(), ancho + 20);
    // After growing to ancho + 60, a request for ancho + 30 is clamped up to the new minimum of
    // ancho + 40.
    v.resize(ancho + 60, 400);
    v.resize(ancho + 30, 400);
    QCOMPARE(v.width(), ancho + 40);
}

void tst_ConsoleWindow::splittersRechazados()
{
    ConsoleFixture f({}, {QStringLiteral("PC01")});
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    ventanaNormal(v, QSize(780, 560));
    MainPanels &p = *v.paneles();
    p.setAnchoNavegacion(150);
    p.setAnchoDerecho(120);

    // The navigation panel may widen only while the grid's columns still fit.
    QWidget *spNavegacion = p.principal()->handle(1);
    arrastrar(spNavegacion, QPoint(20, 0));
    QCOMPARE(p.anchoNavegacion(), 170);
    // A drag that would squeeze the grid's columns is refused as a whole and not clamped: the
    // width stays at 170.
    arrastrar(spNavegacion, QPoint(200, 0));
    QCOMPARE(p.anchoNavegacion(), 170);
    QVERIFY(!v.SpNavegacionCanResize(400));

    // So may the right panel.
    QWidget *spDerecho = p.principal()->handle(2);
    // Dragging left would widen the right panel by 200 pixels, and that drag is refused as well.
    arrastrar(spDerecho, QPoint(-200, 0));
    QCOMPARE(p.anchoDerecho(), 120);

    // The conversations panel may not squeeze the action bars.
    const int mensajes = p.alturaMensajes();
    QWidget *spMensajes = p.derecho()->handle(1);
    // Dragging handle 1 of the right splitter up grows the conversations area by the distance
    // dragged.
    arrastrar(spMensajes, QPoint(0, -10));
    QCOMPARE(p.alturaMensajes(), mensajes + 10);
    // This drag would leave the action bars only about 30 pixels, so it is refused and the height
    // stays mensajes + 10.
    arrastrar(spMensajes, QPoint(0, -p.alturaAcciones() + 30));
    QCOMPARE(p.alturaMensajes(), mensajes + 10);

    // The line above "Crear nuevo grupo ..." never moves: it is no splitter at all.
    QVERIFY(!qobject_cast<QSplitterHandle *>(v.findChild<QWidget *>(QStringLiteral("SpCreacionGrupo"))));
    // SpMonitor ends the content area; the grid area keeps 50 pixels above it.
    auto *spMonitor = v.findChild<QWidget *>(QStringLiteral("SpMonitor"));
    QVERIFY(spMonitor);
    QCOMPARE(spMonitor->parentWidget()->objectName(), QStringLiteral("JvContenidoMonitor"));
    QCOMPARE(v.findChild<QWidget *>(QStringLiteral("JvContenidoPanelStringGrid"))->minimumHeight(), 50);
}

void tst_ConsoleWindow::menusXp()
{
    ConsoleFixture f({}, {QStringLiteral("PC01")});
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    QMenu *menuCola = v.colaMensajes()->findChild<QMenu *>(QStringLiteral("PopupMenuMensajes"));
    QVERIFY(menuCola);
    // The check covers every menu of the main menu plus the queue's popup, PopupMenuMensajes.
    QList<QMenu *> menus = v.menu()->menus();
    menus.append(menuCola);
    for (QMenu *menu : menus) {
        QVERIFY(qobject_cast<XpMenuStyle *>(menu->style()));
        // An enabled item highlighted; the last one on the menu's background beside the
        // picture column, whose gradient darkens to the right.
        QAction *activo = *std::find_if(menu->actions().cbegin(), menu->actions().cend(),
                                        [](const QAction *a) { return a->isEnabled() && !a->isSeparator(); });
        menu->setActiveAction(activo);
        const QImage imagen = menu->grab().toImage();
        const QRect resaltado = menu->actionGeometry(activo);
        // The colour of the highlight is sampled 4 pixels inside the active item's right edge.
        QCOMPARE(imagen.pixelColor(resaltado.right() - 4, resaltado.center().y()), QColor(193, 210, 238));
        const QRect ultimo = menu->actionGeometry(menu->actions().last());
        const int y = ultimo.center().y();
        // The last item is sampled at its right edge for the menu background, and at both edges of
        // the picture column for the gradient.
        QCOMPARE(imagen.pixelColor(ultimo.right() - 4, y), QColor(252, 252, 249));
        const QColor claro = imagen.pixelColor(ultimo.left() + 1, y);
        const QColor oscuro = imagen.pixelColor(ultimo.left() + XpMenuStyle::kColumnaImagen - 1, y);
        // The right end of the picture column must be more than 20 lower in red than its left end.
        // On failure, both colours are printed.
        QVERIFY2(oscuro.red() + 20 < claro.red(), qPrintable(claro.name() + u" "_s + oscuro.name()));
    }

    // Opening a menu leaves no panel header highlighted.
    v.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&v));
    // Focus on the grid highlights the content header, JvContenidoHeader.
    v.rejilla()->setFocus();
    auto *cabecera = v.findChild<GradientHeader *>(QStringLiteral("JvContenidoHeader"));
    QTRY_VERIFY(cabecera->resaltado());
    // Emitting aboutToShow on the Ver menu is enough to clear that highlight.
    Q_EMIT v.menu()->menu(QStringLiteral("Ver"))->aboutToShow();
    QVERIFY(!cabecera->resaltado());
}

void tst_ConsoleWindow::cambioDeSupervisorCancelado()
{
    ConsoleFixture f({}, {QStringLiteral("PC01")});
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    // The zero-delay timer fires only once an event loop runs, so it rejects the access dialog
    // from within CambiodeSupervisorClick.
    QTimer::singleShot(0, f.acceso.get(), [&] { f.acceso->reject(); });
    v.CambiodeSupervisorClick();
    // The dialog was opened in LoginOnly mode. After the cancel, both the status bar and the
    // dialog still name ADMIN.
    QVERIFY(f.acceso->LoginOnly);
    QCOMPARE(v.panelEstado(0)->text(), QStringLiteral("Operador: ADMIN"));
    QCOMPARE(f.acceso->supervisor(), QStringLiteral("ADMIN"));
}

// A workstation that connects while the Equipos page shows is drawn at its full height when
// the grid comes back.
void tst_ConsoleWindow::alturasAlVolverALaRejilla()
{
    ConsoleFixture f({}, numerados(QStringLiteral("PC"), 1, 3));
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    SupervisionGrid &g = *v.rejilla();
    // The grid is hidden before the agent connects, so the new row height is set while the grid is
    // not shown.
    v.EquiposClick();
    QVERIFY(!g.isVisible());
    QTcpSocket agente;
    agente.connectToHost(QHostAddress::LocalHost, v.link()->SS.serverPort());
    QVERIFY(agente.waitForConnected(5000));
    // One ACK record for PC02 with the single user ana.
    agente.write("PC02\tAula 2\tACK\tana\tWord\tC:\\w.exe\tDoc1\r");
    QVERIFY(agente.waitForReadyRead(5000));
    // Polls under the list lock until row 2's entry is connected and has exactly one user.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const auto tabla = v.lista()->locked();
            return !g.entradaDeFila(tabla, 2)->SinConexion && g.entradaDeFila(tabla, 2)->Usuarios.size() == 1;
        }(),
        5000);
    v.SupervisionClick();
    QVERIFY(g.isVisible());
    // One user gives 20 + 80. The other rows keep the base height of 20.
    QCOMPARE(g.alturaFila(2), 20 + 80);
    QCOMPARE(g.alturaFila(1), 20);
}

// A hidden panel comes back at the width it had, while the console runs and after a restart.
void tst_ConsoleWindow::panelesOcultosConservanSuAncho()
{
    ConsoleFixture f({}, {QStringLiteral("PC01")});
    QVERIFY(f.arrancar());
    TFrmMain *v = f.ventana.get();
    ventanaNormal(*v, QSize(1100, 700));
    v->paneles()->setAnchoNavegacion(230);
    v->paneles()->setAnchoDerecho(260);
    QCOMPARE(v->paneles()->anchoNavegacion(), 230);
    QCOMPARE(v->paneles()->anchoDerecho(), 260);
    // The navigation panel goes first; the right panel takes its share of the width freed.
    int derecho = 0;
    // Hides the navigation panel first and records the right panel's width after it has taken its
    // share of the freed space. It then hides the actions and the conversations, which hides the
    // right panel too.
    const auto ocultar = [&] {
        v->PanelDeNavegacionClick();
        derecho = v->paneles()->anchoDerecho();
        v->AccionesClick();
        v->MensajesClick();
        QVERIFY(!v->paneles()->navegacionVisible());
        QVERIFY(!v->paneles()->derechoVisible());
    };
    ocultar();
    QVERIFY(derecho > 260);
    // The window lays itself out again while they are hidden.
    v->resize(1150, 700);
    QTRY_COMPARE(v->width(), 1150);
    QTRY_COMPARE(v->paneles()->principal()->sizes().at(0), 0);
    // The right panel comes back at the width recorded in ocultar, and the navigation panel at
    // 230.
    v->AccionesClick();
    QCOMPARE(v->paneles()->anchoDerecho(), derecho);
    v->PanelDeNavegacionClick();
    QCOMPARE(v->paneles()->anchoNavegacion(), 230);
    // Shows the conversations again, so ocultar below starts from all panels shown.
    v->MensajesClick();

    // Hidden at close, they keep their widths in config.ini and come back at them.
    ocultar();
    f.cerrar();
    const IniDocument c = leerConfig(f);
    QVERIFY(!c.boolValue(u"JvNavegacion"_s, u"Visible"_s, true));
    QCOMPARE(c.intValue(u"JvNavegacion"_s, u"Width"_s, 0), 230);
    QCOMPARE(c.intValue(u"JvAccionesMensajes"_s, u"Width"_s, 0), derecho);
    f.liberar();
    QVERIFY(f.arrancar());
    // The restart creates a new window, so the raw pointer is fetched again.
    v = f.ventana.get();
    QVERIFY(!v->paneles()->navegacionVisible());
    QVERIFY(!v->paneles()->derechoVisible());
    v->PanelDeNavegacionClick();
    QCOMPARE(v->paneles()->anchoNavegacion(), 230);
    v->AccionesClick();
    QCOMPARE(v->paneles()->anchoDerecho(), derecho);

    // With only the navigation panel hidden, the right panel comes back at its width too.
    v->MensajesClick();
    v->PanelDeNavegacionClick();
    derecho = v->paneles()->anchoDerecho();
    f.cerrar();
    f.liberar();
    QVERIFY(f.arrancar());
    QVERIFY(!f.ventana->paneles()->navegacionVisible());
    QCOMPARE(f.ventana->paneles()->anchoDerecho(), derecho);
}

// Choosing the page that already shows keeps the column widths just dragged and the bars.
void tst_ConsoleWindow::paginaActivaNoCambiaNada()
{
    ConsoleFixture f({}, {QStringLiteral("PC01")});
    // A stored width of 260 for column 0 lets the test tell restored, dragged and reset widths
    // apart.
    IniFile(f.config()).writeString(u"JvContenidoHeaderStringGrid0"_s, u"Width0"_s, u"260"_s);
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    QCOMPARE(v.navegacion()->activePage(), int(TFrmMain::kPaginaSupervision));
    QCOMPARE(v.cabeceraRejilla()->sectionSize(0), 260);
    v.cabeceraRejilla()->resizeSection(0, 300);   // as a drag leaves it
    const QPointer<ActionBar> barra = v.panelAcciones()->barra(0);
    // Triggering the active page's menu item keeps the dragged width of 300 and does not rebuild
    // the bars.
    v.menu()->item(u"Supervision"_s)->trigger();
    QCOMPARE(v.cabeceraRejilla()->sectionSize(0), 300);
    QVERIFY(!barra.isNull());
    QToolButton *boton = v.navegacion()->button(TFrmMain::kPaginaSupervision);
    // Clicking the active page's button leaves it checked and changes nothing else.
    boton->click();
    QVERIFY(boton->isChecked());
    QCOMPARE(v.cabeceraRejilla()->sectionSize(0), 300);
    QVERIFY(!barra.isNull());
    // Another page does change.
    v.navegacion()->button(TFrmMain::kPaginaEquipos)->click();
    QCOMPARE(v.navegacion()->activePage(), int(TFrmMain::kPaginaEquipos));
    QVERIFY(barra.isNull());
    QVERIFY(!boton->isChecked());
}

void tst_ConsoleWindow::ruedaPorMuescas_data()
{
    // giros lists the wheel deltas sent in order, and pasos is the net number of lines the mark
    // should move, negative for up.
    QTest::addColumn<QList<int>>("giros");
    QTest::addColumn<int>("pasos");
    QTest::newRow("one notch down") << QList<int>{-120} << 1;
    QTest::newRow("one notch up") << QList<int>{120} << -1;
    // 8 × -15 = -120, one full notch. 7 × -15 = -105 falls short of it.
    QTest::newRow("touchpad: eight small turns make a notch") << QList<int>(8, -15) << 1;
    QTest::newRow("seven small turns make none") << QList<int>(7, -15) << 0;
    QTest::newRow("two notches in one turn") << QList<int>{-240} << 2;
    // 12 × -30 = -360, three notches.
    QTest::newRow("small turns add up to three notches") << QList<int>(12, -30) << 3;
    // Deltas of -100, +100 and -100 are expected to move the mark no lines at all.
    QTest::newRow("turning back drops what was gathered") << QList<int>{-100, 100, -100} << 0;
}

// The wheel moves one line per notch of 120 units, however finely it reports its turns.
void tst_ConsoleWindow::ruedaPorMuescas()
{
    QFETCH(QList<int>, giros);
    QFETCH(int, pasos);
    ConsoleFixture f({}, {QStringLiteral("PC01")});
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    v.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&v));
    ActionsPanel &p = *v.panelAcciones();
    for (int i = 0; i < 6; ++i)
        p.barra(0)->addItem(new QAction(QStringLiteral("item %1").arg(i), p.barra(0)));
    QWidget *barras = p.panelBarras();
    barras->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), barras);
    QTest::keyClick(barras, Qt::Key_Down);
    QCOMPARE(p.marca(), 0);
    const int lineas = p.numeroLineas();
    // 3 + 2 + 6 = 11 lines in all.
    QCOMPARE(lineas, 3 + 2 + 6);   // bars, the group's two actions offered, the items added
    for (const int giro : giros) {
        QWheelEvent rueda(QPointF(5, 5), barras->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, giro), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(barras, &rueda);
    }
    // Wraps the expected step count into 0 to lineas - 1. For example, -1 with 11 lines gives ((-1
    // % 11) + 11) % 11 = 10, the last line.
    QCOMPARE(p.marca(), ((pasos % lineas) + lineas) % lineas);
}

// In a scrolled panel the mark moves over the lines on screen, and Enter runs the item that
// carries the mark.
void tst_ConsoleWindow::marcaEnBarraDesplazada()
{
    ConsoleFixture f({}, {QStringLiteral("PC01")});
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    v.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&v));
    ActionsPanel &p = *v.panelAcciones();
    ActionBar &b0 = *p.barra(0);
    QStringList ejecutadas;
    for (int i = 0; i < 12; ++i) {
        auto *item = new QAction(QStringLiteral("item %1").arg(i), &b0);
        // Each item appends its own text when triggered, so the test can see which item Return
        // ran.
        connect(item, &QAction::triggered, item, [&ejecutadas, item] { ejecutadas << item->text(); });
        b0.addItem(item);
    }
    // Leaves the action bars 120 pixels, so the panel must scroll.
    v.paneles()->setAlturaMensajes(v.paneles()->derecho()->height() - 120);
    QTRY_VERIFY(p.barraDesplazamiento()->isVisible());
    p.barraDesplazamiento()->setValue(3);   // bar 0's header and its first two items go
    QVERIFY(b0.cabeceraDesplazada());
    QWidget *barras = p.panelBarras();
    barras->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), barras);

    QTest::keyClick(barras, Qt::Key_Down);
    // Mark 1 of bar 0 is on item 2, the first item left on screen, and Return runs it without
    // collapsing the bar.
    QCOMPARE(b0.marca(), 1);   // the first item on screen
    QTest::keyClick(barras, Qt::Key_Return);
    QCOMPARE(ejecutadas, QStringList{u"item 2"_s});
    QVERIFY(!b0.collapsed());
    QTest::keyClick(barras, Qt::Key_Down);
    QCOMPARE(b0.marca(), 2);
    // Scrolling one more line keeps the mark on its item, now the first on screen.
    p.barraDesplazamiento()->setValue(4);
    QCOMPARE(b0.marca(), 1);
    QTest::keyClick(barras, Qt::Key_Return);
    QCOMPARE(ejecutadas, (QStringList{u"item 2"_s, u"item 3"_s}));
    // Up from the first line wraps to the last line on screen: the last bar's second item (the
    // group's two actions are offered).
    QTest::keyClick(barras, Qt::Key_Up);
    QCOMPARE(p.marca(), p.numeroLineas() - 4 - 1);
    QCOMPARE(p.barra(2)->marca(), 2);
    QCOMPARE(b0.marca(), -1);
}

// QTEST_MAIN creates the application object and runs the private slots in the order they are
// declared.
QTEST_MAIN(tst_ConsoleWindow)
#include "tst_ConsoleWindow.moc"

/*
 * Builds and runs the console's main window: a menu, a navigation pane with two group trees
 * (Equipos and Supervisión), a content area that shows either the workstation list or the
 * supervision grid, an actions panel, a docked conversation queue and a three-panel status bar. On
 * its first show it reads the saved layout and starts a single-shot timer. The timer asks for the
 * login, then loadData opens the tables, creates the ConsoleSession, fills the trees and starts
 * the agent link. A load that fails is undone by unloadData and the window closes. Switching pages
 * saves and restores column widths and rebuilds the action bars, and every change of panel sizes
 * recomputes the window's minimum size through ResizeRules. Closing writes config.ini only when a
 * session was created.
 */
#include "TFrmMain.h"

#include "ActionBar.h"
#include "ActionsPanel.h"
#include "ColumnLayout.h"
#include "CompanionPrograms.h"
#include "ComponentPosition.h"
#include "ConsoleLog.h"
#include "DesktopLayout.h"
#include "ConversationsPanel.h"
#include "EquiposController.h"
#include "GradientHeader.h"
#include "GroupTreeDropHandler.h"
#include "KeyboardNavigation.h"
#include "MainMenu.h"
#include "MainPanels.h"
#include "MarkedHeader.h"
#include "NavigationPane.h"
#include "SupervisionActions.h"
#include "PermissionCheck.h"
#include "SupervisionGrid.h"
#include "TFrmSupervisores.h"
#include "UpdatesSuspended.h"
#include "WorkstationList.h"
#include "XpMenuStyle.h"

#include "agentlink/AgentLink.h"
#include "ConsoleSession.h"
#include "DbWorkstationStore.h"
#include "GroupTreeFiller.h"
#include "agentlink/ListaPuestos.h"
#include "config/IniDocument.h"
#include "config/IniFile.h"
#include "config/ProgramFolder.h"
#include "config/ProgramSettings.h"
#include "db/DbTable.h"
#include "db/TDatos.h"
#include "db/TFrmAcceso.h"
#include "lang/WindowLanguage.h"
#include "GridLabels.h"
#include "LanguageSwitch.h"
#include "PreferencesLauncher.h"
#include "ui/MessageBoxes.h"
#include "ui/PalvorinApplication.h"
#include "ui/TFrmAcercade.h"

#include "TFrmColaMensajes.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// One name with three uses: the window's object name, the form name for WindowLanguage (compared
// case-insensitively when a language file is reloaded), and the config.ini section whose presence
// decides in FormShow between the saved layout and the default desktop.
const QString kFrmMain = QStringLiteral("FrmMain");
// Key under which ColumnLayout saves and reads the supervision grid header's columns; it is also
// the header's object name.
const QString kCabeceraRejilla = QStringLiteral("JvContenidoHeaderStringGrid");
// Key under which ColumnLayout saves and reads the workstation list's columns.
const QString kListaPuestos = QStringLiteral("JvContenidoListView");
// Starting fixed widths of the status panels: 0 operator, 1 server, 2 database (filled in loadData
// and escribirOperador). repartirEstado later moves panels 1 and 2 only.
constexpr int kAnchosEstado[3] = {251, 269, 200};

// Gives w a vertical layout with no margins and no spacing, and returns it so callers can add
// widgets or change the margins.
QVBoxLayout *columna(QWidget *w)
{
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

// A group tree as both navigation pages use it: one column, no header, read-only, one node
// selected at a time, 20-pixel rows.
QTreeWidget *arbolGrupos(const QString &nombre, QWidget *parent)
{
    auto *arbol = new QTreeWidget(parent);
    arbol->setObjectName(nombre);
    arbol->setHeaderHidden(true);
    arbol->setColumnCount(1);
    arbol->setIndentation(20);
    arbol->setIconSize(QSize(16, 16));
    arbol->setEditTriggers(QAbstractItemView::NoEditTriggers);
    arbol->setSelectionMode(QAbstractItemView::SingleSelection);
    arbol->setFrameShape(QFrame::NoFrame);
    arbol->setStyleSheet(QStringLiteral("QTreeView::item { height: 20px; }"));
    return arbol;
}

} // namespace

// m_idioma is created before construir because construir's call to construirAcciones already looks
// up captions through texto. The language comes from the Language key of config.ini, with 1 when
// the key is missing.
TFrmMain::TFrmMain(QWidget *parent) : QMainWindow{parent}
{
    setObjectName(kFrmMain);
    setWindowTitle(TFrmAcercade::applicationTitle());
    setWindowIcon(QIcon(ProgramFolder::file(QStringLiteral("icon/palvorin_64.png"))));
    m_idioma = new WindowLanguage(this, kFrmMain);
    construir();
    m_idioma->setLanguage(IniFile(ProgramFolder::configFile()).readInteger(QStringLiteral("Language"),
                                                                           QStringLiteral("Language"), 1));
    // The grid's drawn labels are set after the language, so they come out in the chosen language.
    JvContenidoStringGrid->setEtiquetas(GridLabels::of(*m_idioma));
    // When any form's language file is reloaded, only a reload of this form relabels the window.
    connect(new LanguageSwitch(this), &LanguageSwitch::fileReloaded, this, [this](const QString &form) {
        if (form.compare(kFrmMain, Qt::CaseInsensitive) == 0)
            rotular();
    });
    // Single-shot. FormShow starts it, and TimerLoadTimer runs the login and the load, so both
    // happen from the event loop after the first show has finished.
    TimerLoad.setObjectName(QStringLiteral("TimerLoad"));
    TimerLoad.setInterval(kIntervaloTimerLoad);
    TimerLoad.setSingleShot(true);
    connect(&TimerLoad, &QTimer::timeout, this, &TFrmMain::TimerLoadTimer);
    m_teclado = new KeyboardNavigation(*this);

    // Starts at the designed size, centred on the available area of the window's screen; FormShow
    // may then apply a saved layout or maximise.
    resize(kTamanoDisenado);
    if (const QScreen *pantalla = screen())
        move(pantalla->availableGeometry().center() - rect().center());

    // The conversation queue is created right after the main window and docks into it.
    m_cola = new TFrmColaMensajes(
        [this](const QString &texto, const QString &host, const QString &usuario) {
            // Text written in the queue goes to the session's workstation list; EncolarMensaje
            // drops it while no session exists.
            EncolarMensaje(texto, host, usuario);
        },
        JvMensajes);
    m_cola->CambiarIdioma(m_idioma->language());
    // The queue's popup menu gets the same menu style as the main menu, but only when a menu with
    // that object name is found.
    if (auto *menuCola = m_cola->findChild<QMenu *>(QStringLiteral("PopupMenuMensajes")))
        m_estiloMenus->aplicar(*menuCola);
    JvMensajes->setCola(m_cola);
    // Closing the queue window toggles the Mensajes panel through the same handler as the menu
    // item, so the menu image follows.
    connect(m_cola, &TFrmColaMensajes::closed, this, &TFrmMain::MensajesClick);
    // Created after m_cola because Parts holds a reference to it. The toggles give DesktopLayout
    // the same handlers as the View menu, so restoring a layout also updates the menu images.
    m_desktop = std::make_unique<DesktopLayout>(
        DesktopLayout::Parts{*this, *m_paneles, *JvNavegacion, *JvNavegacionUp, *JvMensajes, *m_cola, *m_acciones,
                             *JvContenidoListView, *JvContenidoHeaderStringGrid, m_estado},
        DesktopLayout::Toggles{[this] { PanelDeNavegacionClick(); }, [this] { AccionesClick(); },
                               [this] { MensajesClick(); }, [this] { BarraDeEstadoClick(); }});
    // An undocked queue leaves only the minimum height for the messages area and freezes its
    // splitter, so the content gets the room.
    connect(JvMensajes, &ConversationsPanel::desanclado, this, [this] {
        m_paneles->setAlturaMensajes(ConversationsPanel::kAlturaMinima);
        m_paneles->setSplitterMensajesActivo(false);
        actualizarMinimos();
    });
    // On docking again, the messages area gets a third of the window height but never less than
    // the minimum. For example, a 900-pixel window gives 300.
    connect(JvMensajes, &ConversationsPanel::anclado, this, [this] {
        m_paneles->setSplitterMensajesActivo(true);
        m_paneles->setAlturaMensajes(std::max(height() / 3, ConversationsPanel::kAlturaMinima));
        actualizarMinimos();
    });
}

TFrmMain::~TFrmMain()
{
    // The session before the widgets it repaints.
    m_session.reset();
}

// Null before loadData and after unloadData; the same holds for link().
ListaPuestos *TFrmMain::lista() const
{
    return m_session ? &m_session->lista() : nullptr;
}

AgentLink *TFrmMain::link() const
{
    return m_session ? &m_session->link() : nullptr;
}

// The menu is built first because conectarMenu looks its actions up by name, and m_estiloMenus
// must exist before the popup menus below are styled with it.
void TFrmMain::construir()
{
    m_menu = new MainMenu(*menuBar(), m_imagenes.Menu, m_imagenes.MenuDisabled);
    m_estiloMenus = XpMenuStyle::aplicar(*menuBar());
    conectarMenu();

    // Both areas are built before MainPanels, which arranges them in its splitters.
    JvNavegacion = construirNavegacion();
    JvContenidoMonitor = construirContenido();
    m_acciones = new ActionsPanel(m_imagenes.AccionesFlechas0, this);
    JvMensajes = new ConversationsPanel(this);
    m_paneles = std::make_unique<MainPanels>(*this, JvNavegacion, JvContenidoMonitor, m_acciones, JvMensajes);
    // A width change of the content area is passed on to the server and database status panels.
    m_paneles->cambioContenido = [this](int cambio) { repartirEstado(cambio); };
    // The splitters ask whether to refuse a new size; these callbacks invert the Can-resize
    // checks, which evaluate ResizeRules on the current measurements.
    m_paneles->rechazaNavegacion = [this](int nuevo) { return !SpNavegacionCanResize(nuevo); };
    m_paneles->rechazaDerecho = [this](int nuevo) { return !SpAccionesMensajesCanResize(nuevo); };
    m_paneles->rechazaMensajes = [this](int nuevo) { return !SpMensajesCanResize(nuevo); };
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("JvCentral"));
    auto *l = columna(central);
    l->setContentsMargins(kMargen, kMargen, kMargen, kMargen);
    l->addWidget(m_paneles->principal());
    setCentralWidget(central);
    // Moving the main splitter changes the grid's width, which can make its vertical scroll bar
    // needed or not.
    connect(m_paneles->principal(), &QSplitter::splitterMoved, this, [this] {
        JvContenidoStringGrid->AjustarBarraRejilla();
    });
    // The content area absorbs every change of the panels' widths: the minimum follows it.
    JvContenidoMonitor->installEventFilter(this);
    // Action bars that appear or fold, and the grid's scroll bar coming or going, both change the
    // smallest size the window can take.
    connect(m_acciones, &ActionsPanel::barrasCambiadas, this, &TFrmMain::actualizarMinimos);
    connect(JvContenidoStringGrid, &SupervisionGrid::barraCambiada, this, &TFrmMain::actualizarMinimos);

    QStatusBar *estado = statusBar();
    estado->setObjectName(QStringLiteral("JvStatusBar"));
    estado->setSizeGripEnabled(true);
    // Three sunken labels with the fixed widths of kAnchosEstado. Their order in m_estado is the
    // index that loadData, escribirOperador and repartirEstado use.
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QLabel(estado);
        panel->setObjectName(QStringLiteral("JvStatusBarPanel") + QString::number(i));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setFixedWidth(kAnchosEstado[i]);
        panel->setIndent(3);
        estado->addWidget(panel);
        m_estado.append(panel);
    }

    // Must exist before construirAcciones below, because building the Supervisión page's bars
    // calls CrearAccionesSupervision, which forwards to it.
    m_supervision = new SupervisionActions(*this);
    m_estiloMenus->aplicar(*m_supervision->JvContenidoPopupMenu());
    construirAcciones(kPaginaSupervision);

    // The drop handler lets workstations dragged from the list be dropped on the Equipos tree. It
    // asks JvNavegacionTreeView0DragOver whether to accept, and moves them through
    // JvNavegacionTreeView0DragDrop.
    m_equipos = new EquiposController(*this);
    new GroupTreeDropHandler(
        *JvNavegacionTreeView0, *JvContenidoListView,
        [this](QObject *origen) { return JvNavegacionTreeView0DragOver(origen); },
        [this](QObject *origen, QTreeWidgetItem *nodo) { JvNavegacionTreeView0DragDrop(origen, nodo); }, this);
    // Every selection change in the workstation list re-evaluates which Equipos actions are
    // enabled.
    connect(JvContenidoListView, &QTreeWidget::itemSelectionChanged, this, &TFrmMain::JvContenidoListViewChange);
}

// Page 0 (Equipos) holds the group tree and a "create group" link; page 1 (Supervisión) holds the
// supervision tree. The page numbers follow the order of addPage below.
QWidget *TFrmMain::construirNavegacion()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("JvNavegacion"));
    JvNavegacionUp = new NavigationPane(panel);
    columna(panel)->addWidget(JvNavegacionUp);

    auto *pagina0 = new QWidget;
    pagina0->setObjectName(QStringLiteral("JvNavegacionPage0"));
    auto *l0 = columna(pagina0);
    JvNavegacionHeader0 = new GradientHeader(QStringLiteral("JvNavegacionHeader0"), QStringLiteral("Grupos"), pagina0);
    JvNavegacionTreeView0 = arbolGrupos(QStringLiteral("JvNavegacionTreeView0"), pagina0);
    auto *linea = new QFrame(pagina0);
    linea->setObjectName(QStringLiteral("SpCreacionGrupo"));   // fixed: it never moves
    linea->setFrameShape(QFrame::HLine);
    linea->setFrameShadow(QFrame::Sunken);
    auto *crear = new QLabel(pagina0);
    crear->setObjectName(QStringLiteral("JvLabelCrearGrupo"));
    // The link target is never followed: any activation of the link is connected to
    // JvLabelCrearGrupoClick, which adds a group.
    crear->setText(QStringLiteral("<a href=\"#\">Crear nuevo grupo ...</a>"));
    crear->setContentsMargins(6, 4, 4, 4);
    l0->addWidget(JvNavegacionHeader0);
    l0->addWidget(JvNavegacionTreeView0, 1);
    l0->addWidget(linea);
    l0->addWidget(crear);
    connect(crear, &QLabel::linkActivated, this, &TFrmMain::JvLabelCrearGrupoClick);

    auto *pagina1 = new QWidget;
    pagina1->setObjectName(QStringLiteral("JvNavegacionPage1"));
    auto *l1 = columna(pagina1);
    JvNavegacionHeader = new GradientHeader(QStringLiteral("JvNavegacionHeader"), QStringLiteral("Supervisión"), pagina1);
    JvNavegacionTreeView1 = arbolGrupos(QStringLiteral("JvNavegacionTreeView1"), pagina1);
    l1->addWidget(JvNavegacionHeader);
    l1->addWidget(JvNavegacionTreeView1, 1);

    JvNavegacionUp->addPage(pagina0, QStringLiteral("Equipos"), m_imagenes.Panel.icon(0), m_imagenes.PanelSmall.icon(0));
    JvNavegacionUp->addPage(pagina1, QStringLiteral("Supervisión"), m_imagenes.Panel.icon(1),
                            m_imagenes.PanelSmall.icon(1));
    // changing fires before the page switch, so columns can be saved while the old page is still
    // shown; changed fires after it and swaps the content.
    connect(JvNavegacionUp, &NavigationPane::changing, this, &TFrmMain::JvNavegacionChanging);
    connect(JvNavegacionUp, &NavigationPane::changed, this, &TFrmMain::JvNavegacionChange);
    // Tree changes are ignored until loading has finished. After that, exceptions thrown by the
    // handler become a reported failure instead of leaving the slot.
    connect(JvNavegacionTreeView0, &QTreeWidget::currentItemChanged, this, [this] {
        if (cargado())
            guarded(texto(QStringLiteral("FalloListaPuestos")), [this] { JvNavegacionTreeView0Change(); });
    });
    connect(JvNavegacionTreeView1, &QTreeWidget::currentItemChanged, this, [this] {
        if (cargado())
            guarded(texto(QStringLiteral("FalloRejilla")), [this] { JvNavegacionTreeView1Change(); });
    });
    // The filter highlights each tree's gradient header while that tree has the focus.
    JvNavegacionTreeView0->installEventFilter(this);
    JvNavegacionTreeView1->installEventFilter(this);
    return panel;
}

// The content area stacks the title header, the workstation list panel (hidden until the Equipos
// page is shown) and the grid panel with its column header, and ends with a fixed bar.
QWidget *TFrmMain::construirContenido()
{
    auto *monitor = new QWidget(this);
    monitor->setObjectName(QStringLiteral("JvContenidoMonitor"));
    auto *l = columna(monitor);
    JvContenidoHeader = new GradientHeader(QStringLiteral("JvContenidoHeader"), QStringLiteral("Puestos"), monitor);
    l->addWidget(JvContenidoHeader);

    JvContenidoPanelListview = new QWidget(monitor);
    JvContenidoPanelListview->setObjectName(QStringLiteral("JvContenidoPanelListview"));
    JvContenidoListView = new WorkstationList(JvContenidoPanelListview);
    JvContenidoListView->setImagenes(&m_imagenes.Contenido);
    JvContenidoListView->cabecera().setImagenesMarca(m_imagenes.AccionesFlechas1.pixmap(1),
                                                     m_imagenes.AccionesFlechas1.pixmap(0));
    columna(JvContenidoPanelListview)->addWidget(JvContenidoListView);
    l->addWidget(JvContenidoPanelListview, 1);
    JvContenidoPanelListview->hide();

    JvContenidoPanelStringGrid = new QWidget(monitor);
    JvContenidoPanelStringGrid->setObjectName(QStringLiteral("JvContenidoPanelStringGrid"));
    auto *lg = columna(JvContenidoPanelStringGrid);
    JvContenidoHeaderStringGrid = new MarkedHeader(JvContenidoPanelStringGrid);
    JvContenidoHeaderStringGrid->setObjectName(kCabeceraRejilla);
    JvContenidoHeaderStringGrid->crearSecciones({QStringLiteral("Equipo"), QStringLiteral("Estado")});
    // The state column is centred and the name column is left-aligned.
    JvContenidoHeaderStringGrid->model()->setHeaderData(1, Qt::Horizontal, int(Qt::AlignCenter),
                                                        Qt::TextAlignmentRole);
    JvContenidoHeaderStringGrid->model()->setHeaderData(0, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter),
                                                        Qt::TextAlignmentRole);
    // Sections do not stretch. Both start at and may not drop below 200 and 50 pixels, so that the
    // width limit below can divide the panel between them.
    JvContenidoHeaderStringGrid->setStretchLastSection(false);
    JvContenidoHeaderStringGrid->setImagenesMarca(m_imagenes.AccionesFlechas1.pixmap(0),
                                                  m_imagenes.AccionesFlechas1.pixmap(1));
    JvContenidoHeaderStringGrid->resizeSection(0, 200);
    JvContenidoHeaderStringGrid->resizeSection(1, 50);
    JvContenidoHeaderStringGrid->setAnchoMinimo(0, 200);
    JvContenidoHeaderStringGrid->setAnchoMinimo(1, 50);
    // The header keeps its natural height while the grid below takes the rest of the panel.
    JvContenidoHeaderStringGrid->setFixedHeight(JvContenidoHeaderStringGrid->sizeHint().height());
    // The grid draws its two columns with the widths of this header's sections.
    JvContenidoStringGrid = new SupervisionGrid(m_imagenes, *JvContenidoHeaderStringGrid, JvContenidoPanelStringGrid);
    JvContenidoStringGrid->setSelecciones(&m_selecciones);
    lg->addWidget(JvContenidoHeaderStringGrid);
    lg->addWidget(JvContenidoStringGrid, 1);
    l->addWidget(JvContenidoPanelStringGrid, 1);
    // Both content panels keep at least MainPanels::kMinRejilla of height.
    JvContenidoPanelListview->setMinimumHeight(MainPanels::kMinRejilla);
    JvContenidoPanelStringGrid->setMinimumHeight(MainPanels::kMinRejilla);
    // SpMonitor: no panel lies below it, so it has nothing to resize; it stays the bar that
    // ends the content area.
    auto *spMonitor = new QFrame(monitor);
    spMonitor->setObjectName(QStringLiteral("SpMonitor"));
    spMonitor->setFixedHeight(3);
    l->addWidget(spMonitor);

    // While a section is dragged it may not push the other out of the panel.
    JvContenidoHeaderStringGrid->setLimiteAncho([this](int seccion) {
        // Room for the dragged section is the panel width minus 10, minus the scroll bar when it
        // shows, minus the other section. For example, 400 - 10 - 17 - 50 = 323 when the bar shows
        // and the other section is 50 wide.
        const int otra = JvContenidoHeaderStringGrid->sectionSize(seccion == 0 ? 1 : 0);
        const int barra = JvContenidoStringGrid->barraVisible() ? SupervisionGrid::kAnchoBarra : 0;
        return JvContenidoPanelStringGrid->width() - 10 - barra - otra;
    });
    // The widths a drag left behind are kept in DesktopLayout for the next save.
    connect(JvContenidoHeaderStringGrid, &MarkedHeader::seccionSoltada, this, [this] { m_desktop->rememberGridWidths(); });
    // Widening a section can raise the window's minimum width.
    connect(JvContenidoHeaderStringGrid, &QHeaderView::sectionResized, this, &TFrmMain::actualizarMinimos);
    connect(JvContenidoHeaderStringGrid, &QHeaderView::sectionClicked, this,
            &TFrmMain::JvContenidoHeaderStringGridSectionClick);
    // Whichever content widget has the focus highlights the content header.
    connect(JvContenidoStringGrid, &SupervisionGrid::focoCambiado, JvContenidoHeader, &GradientHeader::setResaltado);
    connect(JvContenidoListView, &WorkstationList::focoCambiado, JvContenidoHeader, &GradientHeader::setResaltado);
    return monitor;
}

void TFrmMain::conectarMenu()
{
    // Menu item names paired with their handlers; every name must be one that MainMenu::item
    // knows.
    const std::pair<const char *, void (TFrmMain::*)()> manejadores[] = {
        {"Preferencias", &TFrmMain::PreferenciasClick},
        {"CambiodeSupervisor", &TFrmMain::CambiodeSupervisorClick},
        {"Salir", &TFrmMain::SalirClick},
        {"PanelDeNavegacion", &TFrmMain::PanelDeNavegacionClick},
        {"Acciones", &TFrmMain::AccionesClick},
        {"Mensajes", &TFrmMain::MensajesClick},
        {"BarraDeEstado", &TFrmMain::BarraDeEstadoClick},
        {"RestaurarEscritorioPredeterminado", &TFrmMain::RestaurarEscritorioPredeterminadoClick},
        {"Equipos", &TFrmMain::EquiposClick},
        {"Supervision", &TFrmMain::SupervisionClick},
        {"Consoladecontrolremoto", &TFrmMain::ConsoladecontrolremotoClick},
        {"Informes", &TFrmMain::InformesClick},
        {"AyudaDeControl", &TFrmMain::AyudaDeControlClick},
        {"AcercaDe", &TFrmMain::AcercaDeClick},
    };
    for (const auto &[nombre, manejador] : manejadores)
        connect(m_menu->item(QLatin1String(nombre)), &QAction::triggered, this, manejador);
    // Opening a menu takes the focus away, so that no panel header stays highlighted.
    for (QMenu *menu : m_menu->menus()) {
        // Clears the focus from whatever widget holds it when any menu is about to open.
        connect(menu, &QMenu::aboutToShow, this, [this] {
            if (QWidget *foco = focusWidget())
                foco->clearFocus();
        });
    }
}

// Must be called before the login timer fires. Without m_datos, TimerLoadTimer treats the load as
// cancelled.
void TFrmMain::setDatos(TDatos &datos, TFrmAcceso &acceso)
{
    m_datos = &datos;
    m_acceso = &acceso;
}

// The address and port on which loadData asks the session to serve the agents.
void TFrmMain::setServidorAgentes(const QHostAddress &direccion, quint16 puerto)
{
    m_direccion = direccion;
    m_puerto = puerto;
}

QString TFrmMain::texto(const QString &clave) const
{
    return m_idioma->text(clave);
}

QLabel *TFrmMain::panelEstado(int i) const
{
    // QList::value returns null for an index outside 0..2.
    return m_estado.value(i);
}

// --- Start-up ----------------------------------------------------------------------------

void TFrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

void TFrmMain::FormShow()
{
    // The saved layout is applied when config.ini has a FrmMain section; otherwise the default
    // desktop is restored. Before loading, that restore writes nothing.
    const IniDocument config = ProgramSettings().read();
    if (config.hasSection(kFrmMain))
        LeerPosiciones(config);
    else
        RestaurarEscritorioPredeterminadoClick();
    m_imagenes.CargarIconosEstado(config);
    // The grid's default row height comes from config.ini, 20 when not set.
    JvContenidoStringGrid->setAlturaDefecto(
        config.intValue(QStringLiteral("JvContenidoStringGrid"), QStringLiteral("RowHeight"), 20));
    TimerLoad.start();
    if (m_desktop->maximizeOnShow())
        setWindowState(windowState() | Qt::WindowMaximized);
    // Keyboard navigation between these is the keyboard filter's.
    JvNavegacionTreeView1->setFocusPolicy(Qt::ClickFocus);
    JvContenidoStringGrid->setFocusPolicy(Qt::ClickFocus);
    m_acciones->panelBarras()->setFocusPolicy(Qt::ClickFocus);
    m_acciones->cabecera()->setFocusPolicy(Qt::NoFocus);
    m_cola->JvListViewMensajes()->setFocusPolicy(Qt::ClickFocus);
    actualizarMinimos();
}

void TFrmMain::TimerLoadTimer()
{
    TimerLoad.stop();
    // An installed m_login hook replaces the access dialog. If there is no hook and no dialog, the
    // login counts as refused.
    const bool admitido = m_login ? m_login() : (m_acceso && m_acceso->exec() == QDialog::Accepted);
    if (!admitido || !m_datos) {
        // The cancel is announced before the window closes.
        Q_EMIT loginCancelado();
        close();
        return;
    }
    QString fallo;
    // Any exception from loading, including a non-standard one, ends up as text in fallo; a null
    // fallo means success.
    try {
        loadData();
    } catch (const std::exception &e) {
        fallo = QString::fromUtf8(e.what());
    } catch (...) {
        fallo = texto(QStringLiteral("ErrorDesconocido"));
    }
    if (!fallo.isNull()) {
        // Half a console is worse than none: what was loaded goes, the window says why and
        // closes, and nothing is written to config.ini.
        unloadData();
        reportFailure(texto(QStringLiteral("FalloCarga")), fallo);
        Q_EMIT loadFailed();
        close();
        return;
    }
    // Only now do size rules apply: until then actualizarMinimos does nothing, so a half-loaded
    // window never gets a minimum size.
    m_reglasTamano = true;
    actualizarMinimos();
    Q_EMIT cargaTerminada();
}

void TFrmMain::loadData()
{
    escribirOperador();
    // Server and database texts come from the access dialog, or stay empty when there is none.
    m_estado[1]->setText(m_acceso ? m_acceso->serverText() : QString{});
    m_estado[2]->setText(m_acceso ? m_acceso->databaseText() : QString{});
    // Painting is suspended until loadData returns, so the fills below are not drawn one by one.
    const UpdatesSuspended sinPintar(*this);

    m_datos->openTables();
    m_session = std::make_unique<ConsoleSession>(*m_datos);
    // The session list asks for single grid rows to be repainted; the grid repaints only that row
    // when its height did not change.
    connect(&m_session->lista(), &ListaPuestos::repintarFila, this, &TFrmMain::RepintarFila);
    JvContenidoStringGrid->setLista(&m_session->lista());
    // -1 fills the list with every workstation, as for a tree node without a group id.
    LlenarListaPuestos(-1);

    // Each tree gets its "all groups" root only when it is empty; 19 and 12 are the root icons'
    // indices, and 20 and 13 those of the groups.
    for (auto [arbol, imagenRaiz] : {std::pair{JvNavegacionTreeView0, 19}, std::pair{JvNavegacionTreeView1, 12}}) {
        if (arbol->topLevelItemCount() == 0) {
            auto *raiz = new QTreeWidgetItem(arbol, {texto(QStringLiteral("TodosLosGrupos"))});
            raiz->setIcon(0, m_imagenes.PanelSmall.icon(imagenRaiz));
        }
    }
    LlenarGrupos(JvNavegacionTreeView0, 20);
    LlenarGrupos(JvNavegacionTreeView1, 13);
    {
        // Selecting the roots with signals blocked keeps the tree change handlers from running
        // here; the page handler below does that work once.
        const QSignalBlocker b0(JvNavegacionTreeView0);
        const QSignalBlocker b1(JvNavegacionTreeView1);
        JvNavegacionTreeView0->setCurrentItem(JvNavegacionTreeView0->topLevelItem(0));
        JvNavegacionTreeView1->setCurrentItem(JvNavegacionTreeView1->topLevelItem(0));
    }
    // The page handlers run once, also when Supervisión is already the active page.
    if (JvNavegacionUp->activePage() == kPaginaSupervision)
        JvNavegacionUp->runChange(kPaginaSupervision);
    else
        JvNavegacionUp->setActivePage(kPaginaSupervision);

    AgentLink *link = &m_session->link();
    connect(link, &AgentLink::mensajeRecibido, this,
            [this](int idPuesto, const QString &host, const QString &usuario, const QString &texto) {
                // The queue's MensajeRecibido takes the text before the user, the reverse of the
                // signal's order.
                m_cola->MensajeRecibido(idPuesto, host, texto, usuario);
            });
    connect(link, &AgentLink::mensajeEntregado, this,
            [this](int idPuesto, const QString &, const QString &usuario, const QString &texto) {
                m_cola->MensajeEntregado(idPuesto, usuario, texto);
            });
    // Supervision actions are refreshed only while the grid panel is shown.
    connect(link, &AgentLink::actualizarAccionesSupervision, this, [this] {
        if (!JvContenidoPanelStringGrid->isHidden())
            ActualizarAccionesSupervision();
    });
    connect(link, &AgentLink::agentServerStopped, this, [this](const QString &error) {
        reportFailure(texto(QStringLiteral("FalloServidorAgentes")), error);
    }, Qt::QueuedConnection);
    QString serverError;
    // A server that cannot start is shown, but loading goes on: the console still opens, without
    // serving agents.
    if (!m_session->startAgentLink(m_direccion, m_puerto, &serverError))
        PalvorinApplication::showError(texto(QStringLiteral("ServidorAgentes")) + QStringLiteral(" ") +
                                       QString::number(m_puerto) + QStringLiteral(": ") + serverError);
    // Workstations are loaded before the grid is filled for the selected node, and the pumps start
    // only once the grid exists.
    m_session->loadWorkstations();
    JvNavegacionTreeView1Change();
    m_session->startPumps();
}

// Undoes a loading that failed half-way: no agent is served, no table stays open and the
// window counts as never loaded, so closing it writes nothing.
void TFrmMain::unloadData()
{
    // The link stops first, so no agent traffic reaches a session that is being destroyed.
    if (m_session)
        m_session->stopAgentLink();
    // The grid holds a raw pointer to the session's list. It is detached and emptied before the
    // session is reset.
    JvContenidoStringGrid->setLista(nullptr);
    JvContenidoStringGrid->LlenarRejilla({});
    m_session.reset();
    JvContenidoListView->clear();
    // Clearing a tree with signals blocked keeps its change handlers from running against the
    // destroyed session.
    for (QTreeWidget *arbol : {JvNavegacionTreeView0, JvNavegacionTreeView1}) {
        const QSignalBlocker bloqueo(arbol);
        arbol->clear();
    }
    if (m_datos)
        m_datos->closeTables();
}

void TFrmMain::reportFailure(const QString &que, const QString &causa)
{
    // Every failure is logged as well as shown. The box has no parent while the window is hidden.
    qCWarning(lcConsoleUi).noquote() << que + QStringLiteral(": ") + causa;
    MessageBoxes::show(isVisible() ? this : nullptr, MessageBoxes::Icon::Error, windowTitle(),
                       que + QStringLiteral(".\n") + causa);
}

void TFrmMain::guarded(const QString &que, const std::function<void()> &trabajo)
{
    try {
        trabajo();
    } catch (const std::exception &e) {
        reportFailure(que, QString::fromUtf8(e.what()));
    } catch (...) {
        reportFailure(que, texto(QStringLiteral("ErrorDesconocido")));
    }
}

void TFrmMain::escribirOperador()
{
    // Status panel 0: the translated "Operador" followed by the supervisor's name, or by nothing
    // when there is no access dialog.
    m_estado[0]->setText(texto(QStringLiteral("Operador")) + QStringLiteral(" ") +
                         (m_acceso ? m_acceso->supervisor() : QString{}));
}

// --- Closing -----------------------------------------------------------------------------

void TFrmMain::closeEvent(QCloseEvent *event)
{
    // A layout that cannot be saved is reported, and the console ends all the same: kept
    // running without its window it would go on serving the agents and holding the
    // single-instance lock, so that no console could be started again.
    guarded(texto(QStringLiteral("FalloGuardarPosiciones")), [this] { FormClose(); });
    // The close is accepted even when saving failed.
    event->accept();
    Q_EMIT cerrada();
}

void TFrmMain::FormClose()
{
    // The workstation timer stops before anything is written, so it does not fire while the window
    // goes.
    if (m_session)
        m_session->link().TimerPuestos.stop();
    if (!m_session)
        return;   // the login never succeeded: nothing is written
    // One read-modify-write of config.ini. Grid columns are written only while the grid panel
    // shows, after applyGridWidths puts the remembered widths back on the header. List columns are
    // written only while the list panel shows.
    ProgramSettings().update([this](IniDocument &config) {
        GuardarPosiciones(config);
        if (!JvContenidoPanelStringGrid->isHidden()) {
            m_desktop->applyGridWidths();
            ColumnLayout::GuardarColumnas(config, kCabeceraRejilla, *JvContenidoHeaderStringGrid);
        }
        if (!JvContenidoPanelListview->isHidden())
            ColumnLayout::GuardarColumnas(config, kListaPuestos, JvContenidoListView->cabecera());
    });
    // The queue saves its own columns, outside the config.ini update above.
    m_cola->GuardarColumnas();
}

// --- Layout ------------------------------------------------------------------------------

void TFrmMain::LeerPosiciones(const IniDocument &config)
{
    // Positions are read and saved by DesktopLayout alone.
    m_desktop->read(config);
}

void TFrmMain::GuardarPosiciones(IniDocument &config) const
{
    m_desktop->save(config);
}

void TFrmMain::RestaurarEscritorioPredeterminadoClick()
{
    // A failed restore is reported and the window stays as it was.
    guarded(texto(QStringLiteral("FalloEscritorio")), [this] { restoreDefaultDesktop(); });
}

void TFrmMain::restoreDefaultDesktop()
{
    // Painting is suspended while every panel is moved back.
    const UpdatesSuspended sinPintar(*this);
    m_desktop->restoreDefault();
    // Before loading nothing is written: a cancelled login leaves config.ini as it was. The
    // write comes last, so that a config.ini that cannot be written leaves the desktop whole.
    if (cargado())
        ProgramSettings().update([this](IniDocument &config) { m_desktop->saveDefaultColumns(config); });
}

void TFrmMain::repartirEstado(int cambio)
{
    // A change is shared between panels 1 and 2, neither going below 20. For example, 7 gives 3
    // and 4, and -7 gives -3 and -4, since integer division rounds toward zero.
    const int mitad = cambio / 2;
    m_estado[1]->setFixedWidth(std::max(20, m_estado[1]->width() + mitad));
    m_estado[2]->setFixedWidth(std::max(20, m_estado[2]->width() + cambio - mitad));
}

ResizeRules::Medidas TFrmMain::medidas() const
{
    // A snapshot of every size ResizeRules needs, taken from the current widgets. It is computed
    // again for every check.
    ResizeRules::Medidas m;
    const QSplitter *principal = m_paneles->principal();
    m.anchoVentana = width();
    m.bordeSistema = kMargen;
    m.navegacion = m_paneles->navegacionVisible();
    m.anchoNavegacion = m_paneles->anchoNavegacion();
    m.anchoSpNavegacion = principal->handleWidth();
    m.izquierdaContenido = JvContenidoMonitor->x();
    m.derecho = m_paneles->derechoVisible();
    m.anchoDerecho = m_paneles->anchoDerecho();
    m.anchoSpDerecho = principal->handleWidth();
    m.altoDerecho = m_paneles->derecho()->height();
    for (int i = 0; i < JvContenidoHeaderStringGrid->count(); ++i)
        m.secciones.append(JvContenidoHeaderStringGrid->sectionSize(i));
    // The grid's scroll bar counts only while the grid panel is shown.
    m.barraRejilla = !JvContenidoPanelStringGrid->isHidden() && JvContenidoStringGrid->barraVisible();
    m.altoCabeceraAcciones = m_acciones->cabecera()->height();
    // Only visible action bars count, each with its top space, item height, number of visible
    // items and folded state.
    for (int i = 0; i < ActionsPanel::kBarras; ++i) {
        const ActionBar *barra = m_acciones->barra(i);
        if (barra && !barra->isHidden())
            m.barras.append({ActionBar::kEspacioSuperior, ActionBar::kAlturaItem, int(barra->itemsVisibles().size()),
                             barra->collapsed()});
    }
    m.mensajes = m_paneles->mensajesVisible();
    m.colaFlotando = JvMensajes->flotando();
    m.altoZonaAnclaje = JvMensajes->alturaZonaAnclaje();
    return m;
}

QSize TFrmMain::tamanoMinimo() const
{
    const ResizeRules::Medidas m = medidas();
    // Each raw minimum is passed through minimoEfectivo together with the current size before it
    // becomes the window's minimum.
    return {ResizeRules::minimoEfectivo(ResizeRules::anchoMinimo(m), width()),
            ResizeRules::minimoEfectivo(ResizeRules::altoMinimo(m), height())};
}

// True when ResizeRules lets the navigation splitter give the pane nuevoAncho pixels with the
// current measurements.
bool TFrmMain::SpNavegacionCanResize(int nuevoAncho) const
{
    return !ResizeRules::rechazaNavegacion(medidas(), nuevoAncho);
}

bool TFrmMain::SpAccionesMensajesCanResize(int nuevoAncho) const
{
    return !ResizeRules::rechazaDerecho(medidas(), nuevoAncho);
}

bool TFrmMain::SpMensajesCanResize(int nuevoAlto) const
{
    return !ResizeRules::rechazaMensajes(medidas(), nuevoAlto);
}

// The window refuses a smaller size than the rules allow; Qt does the refusing when the
// allowed minimum is kept as the window's minimum size.
void TFrmMain::actualizarMinimos()
{
    // Only after a successful load and while the window is visible, so the hidden or half-built
    // window gets no minimum.
    if (m_reglasTamano && isVisible())
        setMinimumSize(tamanoMinimo());
}

void TFrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // m_desktop is null while construir runs, before the constructor creates it.
    if (m_desktop)
        m_desktop->windowResized();
    // A window resize can add or remove the grid's scroll bar before the minimum is recomputed.
    JvContenidoStringGrid->AjustarBarraRejilla();
    actualizarMinimos();
}

void TFrmMain::AplicarIdioma(int idioma)
{
    // The new language reaches the window, the queue, the access dialog when it has a translator,
    // and every open window, then the code-set labels are redone.
    m_idioma->setLanguage(idioma);
    m_cola->CambiarIdioma(idioma);
    if (m_acceso && m_acceso->language())
        m_acceso->language()->setLanguage(idioma);
    LanguageSwitch::switchOpenWindows(idioma);
    rotular();
}

// What the window labels in code, in its language: the first node of both trees, the operator
// in the status bar, the grid's drawn labels, the content header and the action bars.
void TFrmMain::rotular()
{
    for (QTreeWidget *arbol : {JvNavegacionTreeView0, JvNavegacionTreeView1}) {
        // Only the roots' captions are set here; group nodes keep their database names.
        if (QTreeWidgetItem *raiz = arbol->topLevelItem(0))
            raiz->setText(0, texto(QStringLiteral("TodosLosGrupos")));
    }
    escribirOperador();
    JvContenidoStringGrid->setEtiquetas(GridLabels::of(*m_idioma));
    // The page's header and action bars, rebuilt as "Aceptar" of the preferences window does.
    JvNavegacionChange(JvNavegacionUp->activePage());
}

// --- Views -------------------------------------------------------------------------------

int TFrmMain::indiceAbsoluto(const QTreeWidgetItem *item)
{
    // -1 for no node, 0 for a top-level node, otherwise the node's position under its parent plus
    // one. For example, the third group under the root gives 3. This index keys the grid's
    // per-node selections.
    if (!item)
        return -1;
    if (!item->parent())
        return 0;
    return item->parent()->indexOfChild(const_cast<QTreeWidgetItem *>(item)) + 1;
}

void TFrmMain::LlenarGrupos(QTreeWidget *arbol, int imagenGrupo)
{
    // The selections are created again before any group node exists. Each filled node then gets an
    // entry keyed by indiceAbsoluto.
    m_selecciones.crear();
    QTreeWidgetItem *raiz = arbol->topLevelItem(0);
    if (!raiz || !m_datos)
        return;
    // Blocked, so adding nodes does not run the tree's change handlers.
    const QSignalBlocker bloqueo(arbol);
    const auto grupos = DbWorkstationStore{*m_datos}.loadGroups();
    for (const QTreeWidgetItem *hijo : GroupTreeFiller::fill(*raiz, grupos, m_imagenes.PanelSmall.icon(imagenGrupo)))
        m_selecciones.asegurar(indiceAbsoluto(hijo));
}

QString TFrmMain::nombreGrupoSeleccionado() const
{
    const QTreeWidgetItem *nodo = JvNavegacionTreeView1->currentItem();
    // No current node, a node without a group id (the root) or an id missing from Grupos all give
    // an empty name, which the grid takes as all workstations.
    if (!nodo || !m_datos)
        return {};
    const QVariant id = nodo->data(0, Qt::UserRole);
    DbTable *grupos = m_datos->table(QStringLiteral("Grupos"));
    if (id.isNull() || !grupos || !grupos->locate(QStringLiteral("ID"), id, false))
        return {};
    return grupos->value(QStringLiteral("Nombre")).toString();
}

void TFrmMain::LlenarListaPuestos(int grupo)
{
    // Without data there is nothing to list.
    if (!m_datos)
        return;
    JvContenidoHeader->setText(texto(QStringLiteral("Equipos")));
    const IniDocument config = ProgramSettings().read();
    // Saved list columns are applied before filling, but only when config.ini has their section.
    if (config.hasSection(ColumnLayout::seccion(kListaPuestos)))
        ColumnLayout::LeerColumnas(config, kListaPuestos, JvContenidoListView->cabecera());
    JvContenidoListView->LlenarListaPuestos(*m_datos, grupo);
}

void TFrmMain::JvNavegacionTreeView0Change()
{
    const QTreeWidgetItem *nodo = JvNavegacionTreeView0->currentItem();
    const QVariant id = nodo ? nodo->data(0, Qt::UserRole) : QVariant{};
    // Blocked while refilling, so the list's selection changes do not update the actions once per
    // item. They are updated once below.
    const QSignalBlocker bloqueo(JvContenidoListView);
    LlenarListaPuestos(id.isNull() ? -1 : id.toInt());
    ActualizarAccionesEquipos();
}

void TFrmMain::JvNavegacionTreeView1Change()
{
    // With no current node, the root's selections (index 0) are used.
    const int nodo = std::max(0, indiceAbsoluto(JvNavegacionTreeView1->currentItem()));
    m_selecciones.asegurar(nodo);
    JvContenidoStringGrid->setNodo(nodo);
    RefrescarRejilla();
    ActualizarAccionesSupervision();
}

void TFrmMain::RefrescarRejilla()
{
    JvContenidoHeader->setText(texto(QStringLiteral("Puestos")));
    MarkedHeader &cabecera = *JvContenidoHeaderStringGrid;
    // With no marked section, section 0 is used. Mark 1 sorts with false; any other mark sorts
    // with true and resets the mark to 0.
    int seccion = cabecera.seccionMarcada();
    if (seccion < 0)
        seccion = 0;
    if (m_session) {
        if (cabecera.marca(seccion) == 1) {
            m_session->lista().OrdenarPuestos(false);
        } else {
            m_session->lista().OrdenarPuestos(true);
            cabecera.setMarca(seccion, 0);
        }
    }
    // The grid is rebuilt after sorting, so its row order follows the new workstation order.
    JvContenidoStringGrid->LlenarRejilla(nombreGrupoSeleccionado());
}

void TFrmMain::JvContenidoHeaderStringGridSectionClick(int seccion)
{
    // Only the name column sorts, and only once a session exists.
    if (seccion != 0 || !m_session)
        return;
    MarkedHeader &cabecera = *JvContenidoHeaderStringGrid;
    // Each click flips the mark between 0 and 1, with the same mark-to-sort mapping as
    // RefrescarRejilla.
    if (cabecera.marca(0) == 0) {
        cabecera.setMarca(0, 1);
        m_session->lista().OrdenarPuestos(false);
    } else {
        cabecera.setMarca(0, 0);
        m_session->lista().OrdenarPuestos(true);
    }
    JvContenidoStringGrid->LlenarRejilla(nombreGrupoSeleccionado());
}

void TFrmMain::RepintarFila(int fila)
{
    JvContenidoStringGrid->RepintarFila(fila);
}

void TFrmMain::JvNavegacionChanging(int desde, int hacia)
{
    if (!cargado())
        return;
    // Column widths of the page being left are saved before the switch, and only after loading.
    guarded(texto(QStringLiteral("FalloColumnas")), [&] { saveColumnsOnPageChange(desde, hacia); });
}

void TFrmMain::saveColumnsOnPageChange(int desde, int hacia)
{
    ProgramSettings().update([&](IniDocument &config) {
        // On arriving at Supervisión, the saved grid columns are read and remembered. On leaving a
        // page, its own columns are written. All of it happens in one config.ini update.
        if (hacia == kPaginaSupervision) {
            if (config.hasSection(ColumnLayout::seccion(kCabeceraRejilla)))
                ColumnLayout::LeerColumnas(config, kCabeceraRejilla, *JvContenidoHeaderStringGrid);
            m_desktop->rememberGridWidths();
        }
        if (desde == kPaginaEquipos) {
            ColumnLayout::GuardarColumnas(config, kListaPuestos, JvContenidoListView->cabecera());
        } else if (desde == kPaginaSupervision) {
            // Remembered widths go back on the header first, so what is saved is what the user
            // set.
            m_desktop->applyGridWidths();
            ColumnLayout::GuardarColumnas(config, kCabeceraRejilla, *JvContenidoHeaderStringGrid);
        }
    });
}

void TFrmMain::JvNavegacionChange(int pagina)
{
    // Only one content panel is visible at a time: the grid for Supervisión, the list for any
    // other page.
    const bool rejilla = pagina == kPaginaSupervision;
    JvContenidoPanelListview->setVisible(!rejilla);
    JvContenidoPanelStringGrid->setVisible(rejilla);
    JvContenidoHeader->setText(texto(rejilla ? QStringLiteral("Puestos") : QStringLiteral("Equipos")));
    construirAcciones(pagina);
    // The Equipos actions are made by CrearAccionesEquipos; the Supervisión actions are made
    // inside construirAcciones.
    if (pagina == kPaginaEquipos)
        CrearAccionesEquipos();
    actualizarMinimos();
}

// The action bars of a page, rebuilt empty; the pages' actions fill them.
void TFrmMain::construirAcciones(int pagina)
{
    m_acciones->construirBarras();
    // The panel is given the translated captions of both pages, while the bars get only the
    // current page's: three for Supervisión and two for Equipos. Bars past that count are hidden.
    const QStringList supervision{QStringLiteral("AccionesSesion"), QStringLiteral("AccionesEquipo"),
                                  QStringLiteral("AccionesGrupo")};
    const QStringList equipos{QStringLiteral("accionespuestos"), QStringLiteral("accionesgrupos")};
    QStringList posibles;
    for (const QString &clave : supervision + equipos)
        posibles << texto(clave);
    m_acciones->setCaptionsPosibles(posibles);
    const QStringList captions = pagina == kPaginaSupervision ? supervision : equipos;
    for (int i = 0; i < ActionsPanel::kBarras; ++i) {
        ActionBar *barra = m_acciones->barra(i);
        // Each bar takes the window's font.
        barra->setFont(font());
        if (i < captions.size())
            barra->setCaption(texto(captions.at(i)));
        else
            barra->hide();
    }
    if (pagina == kPaginaSupervision) {
        CrearAccionesSupervision();
        ActualizarAccionesSupervision();
    }
    // The panel lays its bars out again once they are all rebuilt.
    m_acciones->JvAccionesResize();
}

void TFrmMain::EncolarMensaje(const QString &texto, const QString &host, const QString &usuario)
{
    // Dropped while no session exists, before loading or after a failed load.
    if (m_session)
        m_session->lista().EncolarMensaje(texto, host, usuario);
}

// --- Supervision actions -------------------------------------------------------------------

void TFrmMain::CrearAccionesSupervision() { m_supervision->CrearAccionesSupervision(); }
// Each supervision action is carried out by SupervisionActions; the window only forwards.
void TFrmMain::ActualizarAccionesSupervision() { m_supervision->ActualizarAccionesSupervision(); }
void TFrmMain::CerrarSesionClick() { m_supervision->CerrarSesionClick(); }
void TFrmMain::IniciarConversacionClick() { m_supervision->IniciarConversacionClick(); }
void TFrmMain::EncenderEquipoClick() { m_supervision->EncenderEquipoClick(); }
void TFrmMain::EncenderEquiposClick() { m_supervision->EncenderEquiposClick(); }
void TFrmMain::ApagarEquipoClick() { m_supervision->ApagarEquipoClick(); }
void TFrmMain::ApagarEquiposClick() { m_supervision->ApagarEquiposClick(); }

void TFrmMain::CerrarSesionElegidos(const PuestosElegidos &elegidos, int fila)
{
    m_supervision->CerrarSesionElegidos(elegidos, fila);
}

void TFrmMain::ConversarElegidos(const PuestosElegidos &elegidos, int fila)
{
    m_supervision->ConversarElegidos(elegidos, fila);
}

void TFrmMain::ApagarElegidos(const PuestosElegidos &elegidos, int modo)
{
    m_supervision->ApagarElegidos(elegidos, modo);
}

void TFrmMain::ApagarGrupo(int modo)
{
    m_supervision->ApagarGrupo(modo);
}

// --- Menu --------------------------------------------------------------------------------

void TFrmMain::PreferenciasClick()
{
    // Preferences need the database connection, so nothing opens before setDatos.
    if (!m_datos)
        return;
    PreferencesLauncher::Hooks hooks;
    // The supervisor is read each time it is asked for, so a change of supervisor made meanwhile
    // is seen.
    hooks.supervisor = [this] { return m_acceso ? m_acceso->supervisor() : QString{}; };
    hooks.languageChosen = [this](int idioma) { AplicarIdioma(idioma); };
    hooks.catalogueChanged = [this] {
        // A changed catalogue reloads the texts of every open window and redoes this window's
        // code-set labels.
        LanguageSwitch::reloadOpenWindows();
        rotular();
    };
    // OK rebuilds the current page's header and action bars.
    hooks.accepted = [this] { JvNavegacionChange(JvNavegacionUp->activePage()); };
    PreferencesLauncher::open(this, m_datos->ADOConnection, m_idioma->language(), hooks);
}

void TFrmMain::CambiodeSupervisorClick()
{
    if (!m_acceso)
        return;
    // The dialog is reused only to change supervisor. The status bar is rewritten only when it is
    // accepted.
    m_acceso->LoginOnly = true;
    if (m_acceso->exec() == QDialog::Accepted)
        escribirOperador();
}

void TFrmMain::SalirClick()
{
    // close() runs closeEvent, which saves the layout and ends the console.
    close();
}

void TFrmMain::actualizarVer()
{
    // Each pair is the image index for shown and for hidden. The page menu items are enabled only
    // while the navigation pane is visible.
    m_menu->setImagen(QStringLiteral("PanelDeNavegacion"), m_paneles->navegacionVisible() ? 2 : 3);
    m_menu->setImagen(QStringLiteral("Acciones"), m_paneles->accionesVisible() ? 4 : 5);
    m_menu->setImagen(QStringLiteral("Mensajes"), m_paneles->mensajesVisible() ? 8 : 9);
    m_menu->setImagen(QStringLiteral("BarraDeEstado"), statusBar()->isHidden() ? 11 : 10);
    m_menu->item(QStringLiteral("Equipos"))->setEnabled(m_paneles->navegacionVisible());
    m_menu->item(QStringLiteral("Supervision"))->setEnabled(m_paneles->navegacionVisible());
    actualizarMinimos();
}

void TFrmMain::PanelDeNavegacionClick()
{
    // Each View handler flips one panel, then updates the menu images and the minimum size.
    m_paneles->mostrarNavegacion(!m_paneles->navegacionVisible());
    actualizarVer();
}

void TFrmMain::AccionesClick()
{
    m_paneles->mostrarAcciones(!m_paneles->accionesVisible());
    actualizarVer();
}

void TFrmMain::MensajesClick()
{
    m_paneles->mostrarMensajes(!m_paneles->mensajesVisible());
    actualizarVer();
}

void TFrmMain::BarraDeEstadoClick()
{
    // setVisible with isHidden flips the status bar's visibility.
    statusBar()->setVisible(statusBar()->isHidden());
    actualizarVer();
}

void TFrmMain::EquiposClick()
{
    // After switching the page, the focus goes to its tree, which highlights its header through
    // eventFilter.
    JvNavegacionUp->setActivePage(kPaginaEquipos);
    JvNavegacionTreeView0->setFocus();
}

void TFrmMain::SupervisionClick()
{
    JvNavegacionUp->setActivePage(kPaginaSupervision);
    JvNavegacionTreeView1->setFocus();
}

void TFrmMain::ConsoladecontrolremotoClick()
{
    // The viewer is a separate program that may not be installed: say so rather than do nothing.
    const QString programa = CompanionPrograms::controlRemoto();
    if (!CompanionPrograms::existe(programa)) {
        MessageBoxes::show(this, MessageBoxes::Icon::Information, windowTitle(),
                           texto(QStringLiteral("VisorNoInstalado")) + QStringLiteral("\n\n") +
                               QDir::toNativeSeparators(ProgramFolder::path() + QStringLiteral("/") + programa));
        return;
    }
    // Only a failed start is logged; nothing is shown.
    if (!CompanionPrograms::iniciar(programa))
        qCWarning(lcConsoleUi).noquote() << "could not start" << programa;
}

void TFrmMain::InformesClick()
{
    // Unlike the remote control, a reports program that does not start is neither checked for nor
    // reported.
    CompanionPrograms::iniciar(CompanionPrograms::informes());
}

void TFrmMain::AyudaDeControlClick()
{
    CompanionPrograms::abrirAyuda();
}

void TFrmMain::AcercaDeClick()
{
    TFrmAcercade acercade(m_idioma->language(), this);
    // Modal; it closes and is destroyed before this returns.
    acercade.exec();
}

bool TFrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Content resizes come from every panel width change, so the minimum is updated for each.
    if (watched == JvContenidoMonitor && event->type() == QEvent::Resize)
        actualizarMinimos();
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const bool dentro = event->type() == QEvent::FocusIn;
        if (watched == JvNavegacionTreeView0)
            JvNavegacionHeader0->setResaltado(dentro);
        else if (watched == JvNavegacionTreeView1)
            JvNavegacionHeader->setResaltado(dentro);
    }
    // Never consumes the event.
    return QMainWindow::eventFilter(watched, event);
}

const QList<int> &TFrmMain::AnchosCabecera() const
{
    // The grid column widths remembered by DesktopLayout.
    return m_desktop->gridWidths();
}

// --- Equipos page ------------------------------------------------------------------------

void TFrmMain::rutinaEquipos(void (EquiposController::*rutina)())
{
    // Equipos routines run only after loading, each guarded so that its exception is reported as a
    // failed change.
    if (cargado())
        guarded(texto(QStringLiteral("FalloCambio")), [this, rutina] { (m_equipos->*rutina)(); });
}

// The bars are made again first, so that this may also run on its own (the preferences
// window's OK rebuilds the page's actions).
void TFrmMain::CrearAccionesEquipos()
{
    construirAcciones(kPaginaEquipos);
    // construirAcciones hides any bar past the page's two captions.
    m_equipos->CrearAccionesEquipos();
}

void TFrmMain::ActualizarAccionesEquipos()
{
    m_equipos->ActualizarAccionesEquipos();
}

void TFrmMain::AltaPuesto() { rutinaEquipos(&EquiposController::AltaPuesto); }
void TFrmMain::EditarPuesto() { rutinaEquipos(&EquiposController::EditarPuesto); }
void TFrmMain::BajaPuesto() { rutinaEquipos(&EquiposController::BajaPuesto); }
void TFrmMain::PrepararWOLPuesto() { rutinaEquipos(&EquiposController::PrepararWOLPuesto); }
void TFrmMain::PrepararWOLTodos() { rutinaEquipos(&EquiposController::PrepararWOLTodos); }
void TFrmMain::AltaGrupo() { rutinaEquipos(&EquiposController::AltaGrupo); }
void TFrmMain::EditarGrupo() { rutinaEquipos(&EquiposController::EditarGrupo); }
void TFrmMain::BajaGrupo() { rutinaEquipos(&EquiposController::BajaGrupo); }

void TFrmMain::JvLabelCrearGrupoClick()
{
    AltaGrupo();
}

void TFrmMain::JvContenidoListViewChange()
{
    ActualizarAccionesEquipos();
}

void TFrmMain::JvContenidoListViewDblClick()
{
    // A double click with nothing selected adds a workstation; with a selection it edits it.
    if (JvContenidoListView->selectedItems().isEmpty())
        AltaPuesto();
    else
        EditarPuesto();
}

bool TFrmMain::JvNavegacionTreeView0DragOver(QObject *origen) const
{
    return m_equipos->aceptaArrastre(origen);
}

void TFrmMain::JvNavegacionTreeView0DragDrop(QObject *origen, QTreeWidgetItem *nodo)
{
    // The drop checks acceptance again and runs only after loading.
    if (JvNavegacionTreeView0DragOver(origen) && cargado())
        guarded(texto(QStringLiteral("FalloMover")), [this, nodo] { m_equipos->MoverPuestos(nodo); });
}

PermissionCheck TFrmMain::permisos(QWidget *ventana)
{
    // Uses m_datos without a check, so it may only be called once data is set. The check is
    // parented to ventana, or to this window when none is given.
    return PermissionCheck(
        m_datos->ADOConnection, [this] { return m_acceso ? m_acceso->supervisor() : QString{}; },
        ventana ? ventana : this);
}

void TFrmMain::abrirSupervisores(QWidget *parent, int idioma)
{
    // Without data nothing opens.
    if (!m_datos)
        return;
    guarded(texto(QStringLiteral("FalloSupervisores")), [&] {
        // Modal on the stack: the dialog is destroyed when exec returns, and an exception while it
        // is open is reported.
        TFrmSupervisores dialogo(m_datos->ADOConnection, idioma, parent ? parent : this);
        dialogo.exec();
    });
}

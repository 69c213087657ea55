#pragma once

#include "ConsoleImages.h"
#include "ListaSelecciones.h"
#include "ResizeRules.h"
#include "agentlink/TSelPuestos.h"

#include <QHostAddress>
#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>

class ActionsPanel;
class AgentLink;
class ConversationsPanel;
class DesktopLayout;
class EquiposController;
class GradientHeader;
class IniDocument;
class KeyboardNavigation;
class ConsoleSession;
class ListaPuestos;
class MainMenu;
class MainPanels;
class MarkedHeader;
class NavigationPane;
class PermissionCheck;
class QLabel;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class SupervisionActions;
class SupervisionGrid;
class TDatos;
class TFrmAcceso;
class TFrmColaMensajes;
class WindowLanguage;
class WorkstationList;
class XpMenuStyle;

// The console's main window: start-up after the login, the two workstation views, the
// menu, the panels and the window layout kept in config.ini.
class TFrmMain : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int kIntervaloTimerLoad = 500;
    static constexpr QSize kTamanoDisenado{704, 460};
    static constexpr int kPaginaEquipos = 0;
    static constexpr int kPaginaSupervision = 1;
    static constexpr int kMargen = 2;   // around the panels

    // FormCreate: language, menu, panels, pictures, minimum sizes, the conversation queue.
    explicit TFrmMain(QWidget *parent = nullptr);
    ~TFrmMain() override;

    // The data module and the login dialog, created after the window (they live as long
    // as the program).
    void setDatos(TDatos &datos, TFrmAcceso &acceso);
    // Replaces the modal login (tests); true when a supervisor was admitted.
    void setLogin(std::function<bool()> login) { m_login = std::move(login); }
    // Where the agents' server listens (tests: 127.0.0.1 and port 0).
    void setServidorAgentes(const QHostAddress &direccion, quint16 puerto);
    QTimer &timerLoad() { return TimerLoad; }

    void TimerLoadTimer();
    bool cargado() const { return m_session != nullptr; }

    // The window layout in config.ini: every section of the layout table.
    void LeerPosiciones(const IniDocument &config);
    void GuardarPosiciones(IniDocument &config) const;
    void AplicarIdioma(int idioma);   // the whole console, open dialogs included

    // The views.
    void RepintarFila(int fila);
    void RefrescarRejilla();
    void LlenarListaPuestos(int grupo);
    void JvNavegacionTreeView0Change();
    void JvNavegacionTreeView1Change();
    void JvNavegacionChanging(int desde, int hacia);
    void JvNavegacionChange(int pagina);
    void JvContenidoHeaderStringGridSectionClick(int seccion);
    void LlenarGrupos(QTreeWidget *arbol, int imagenGrupo);
    QString nombreGrupoSeleccionado() const;

    // The agent link's EncolarMensaje, for the conversation windows.
    void EncolarMensaje(const QString &texto, const QString &host, const QString &usuario);

    // Supervision actions (SupervisionActions does the work).
    void CrearAccionesSupervision();
    void ActualizarAccionesSupervision();
    void CerrarSesionClick();
    void IniciarConversacionClick();
    void EncenderEquipoClick();
    void EncenderEquiposClick();
    void ApagarEquipoClick();
    void ApagarEquiposClick();
    void CerrarSesionElegidos(const PuestosElegidos &elegidos, int fila);
    void ConversarElegidos(const PuestosElegidos &elegidos, int fila);
    void ApagarElegidos(const PuestosElegidos &elegidos, int modo);
    void ApagarGrupo(int modo);

    // Menu handlers.
    void PreferenciasClick();
    void CambiodeSupervisorClick();
    void SalirClick();
    void PanelDeNavegacionClick();
    void AccionesClick();
    void MensajesClick();
    void BarraDeEstadoClick();
    void RestaurarEscritorioPredeterminadoClick();
    void EquiposClick();
    void SupervisionClick();
    void ConsoladecontrolremotoClick();
    void InformesClick();
    void AyudaDeControlClick();
    void AcercaDeClick();

    // Resize rules, in force once loading has ended.
    ResizeRules::Medidas medidas() const;
    QSize tamanoMinimo() const;           // FormCanResize: the smallest size not refused now
    bool SpNavegacionCanResize(int nuevoAncho) const;
    bool SpAccionesMensajesCanResize(int nuevoAncho) const;
    bool SpMensajesCanResize(int nuevoAlto) const;

    // Parts, by component name (tests and keyboard navigation find them here too).
    WindowLanguage *idioma() const { return m_idioma; }
    const ConsoleImages &imagenes() const { return m_imagenes; }
    ConsoleSession *session() const { return m_session.get(); }
    ListaPuestos *lista() const;
    AgentLink *link() const;
    TFrmColaMensajes *colaMensajes() const { return m_cola; }
    SupervisionGrid *rejilla() const { return JvContenidoStringGrid; }
    MarkedHeader *cabeceraRejilla() const { return JvContenidoHeaderStringGrid; }
    WorkstationList *listaPuestos() const { return JvContenidoListView; }
    QTreeWidget *arbol(int pagina) const { return pagina == 0 ? JvNavegacionTreeView0 : JvNavegacionTreeView1; }
    NavigationPane *navegacion() const { return JvNavegacionUp; }
    ActionsPanel *panelAcciones() const { return m_acciones; }
    MainPanels *paneles() const { return m_paneles.get(); }
    MainMenu *menu() const { return m_menu; }
    ConversationsPanel *panelMensajes() const { return JvMensajes; }
    QLabel *panelEstado(int i) const;
    const QList<int> &AnchosCabecera() const;
    DesktopLayout &desktop() const { return *m_desktop; }
    ListaSelecciones &selecciones() { return m_selecciones; }
    TFrmAcceso *acceso() const { return m_acceso; }
    TDatos *datos() const { return m_datos; }
    SupervisionActions *supervision() const { return m_supervision; }

    // The Equipos page: its bars, context menu and routines (EquiposController), and the
    // drag of workstations onto the first tree.
    void CrearAccionesEquipos();
    void ActualizarAccionesEquipos();
    void AltaPuesto();
    void EditarPuesto();
    void BajaPuesto();
    void PrepararWOLPuesto();
    void PrepararWOLTodos();
    void AltaGrupo();
    void EditarGrupo();
    void BajaGrupo();
    void JvLabelCrearGrupoClick();
    void JvContenidoListViewChange();
    void JvContenidoListViewDblClick();
    bool JvNavegacionTreeView0DragOver(QObject *origen) const;
    void JvNavegacionTreeView0DragDrop(QObject *origen, QTreeWidgetItem *nodo);
    EquiposController *equipos() const { return m_equipos; }
    // The permission check, its messages shown over ventana (this window when null) with
    // that window's texts; the preferences window takes it for comprobar_permiso_configuracion.
    // Only once the data module is set.
    PermissionCheck permisos(QWidget *ventana = nullptr);
    // The operators dialog, created, shown modally over parent and released (the
    // preferences window opens it).
    void abrirSupervisores(QWidget *parent, int idioma);

Q_SIGNALS:
    // Loading ended (after the login) or the login was cancelled.
    void cargaTerminada();
    void loginCancelado();
    // Loading failed: its error was shown and the window closes without writing config.ini.
    void loadFailed();
    // The window closed (after saving its layout): the program ends.
    void cerrada();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void construir();
    QWidget *construirNavegacion();
    QWidget *construirContenido();
    void conectarMenu();
    void FormShow();
    void loadData();
    void unloadData();
    void FormClose();
    // Errors the window absorbs: logged and shown to the supervisor.
    void reportFailure(const QString &que, const QString &causa);
    void guarded(const QString &que, const std::function<void()> &trabajo);
    void CargarEstado(const IniDocument &config);
    void repartirEstado(int cambio);
    void actualizarMinimos();
    void actualizarVer();
    QString texto(const QString &clave) const;
    void rotular();
    void escribirOperador();
    void restoreDefaultDesktop();
    void saveColumnsOnPageChange(int desde, int hacia);
    void construirAcciones(int pagina);
    static int indiceAbsoluto(const QTreeWidgetItem *item);
    void rutinaEquipos(void (EquiposController::*rutina)());

    WindowLanguage *m_idioma{nullptr};
    ConsoleImages m_imagenes;
    TDatos *m_datos{nullptr};
    TFrmAcceso *m_acceso{nullptr};
    std::function<bool()> m_login;
    QHostAddress m_direccion{QHostAddress::Any};
    quint16 m_puerto{2235};

    // Created after the login: the workstation table, the agent link and their timers.
    std::unique_ptr<ConsoleSession> m_session;
    // Positions of the window and its panels, and the default desktop.
    std::unique_ptr<DesktopLayout> m_desktop;
    ListaSelecciones m_selecciones;
    bool m_mostrado{false};
    bool m_reglasTamano{false};

    QTimer TimerLoad;
    MainMenu *m_menu{nullptr};
    XpMenuStyle *m_estiloMenus{nullptr};
    std::unique_ptr<MainPanels> m_paneles;
    KeyboardNavigation *m_teclado{nullptr};
    NavigationPane *JvNavegacionUp{nullptr};
    QWidget *JvNavegacion{nullptr};
    QTreeWidget *JvNavegacionTreeView0{nullptr};
    QTreeWidget *JvNavegacionTreeView1{nullptr};
    GradientHeader *JvNavegacionHeader0{nullptr};
    GradientHeader *JvNavegacionHeader{nullptr};
    QWidget *JvContenidoMonitor{nullptr};
    GradientHeader *JvContenidoHeader{nullptr};
    QWidget *JvContenidoPanelListview{nullptr};
    QWidget *JvContenidoPanelStringGrid{nullptr};
    WorkstationList *JvContenidoListView{nullptr};
    MarkedHeader *JvContenidoHeaderStringGrid{nullptr};
    SupervisionGrid *JvContenidoStringGrid{nullptr};
    ActionsPanel *m_acciones{nullptr};
    SupervisionActions *m_supervision{nullptr};
    ConversationsPanel *JvMensajes{nullptr};
    TFrmColaMensajes *m_cola{nullptr};
    QList<QLabel *> m_estado;
    EquiposController *m_equipos{nullptr};
};

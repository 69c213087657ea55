/*
 * Builds the six supervision commands twice, as action bar items and as grid context menu
 * commands, both wired to the main window's handlers. ActualizarAccionesSupervision reads the
 * grid's selection under the workstation table lock through leerSeleccion and shows or enables
 * each command by the selection's offer. The Click handlers run inside guarded, check permissions
 * and open the choice or wake-on-LAN dialogs, whose routines call the window, which reaches the
 * list through the Elegidos methods. CrearAccionesSupervision must run before updates do anything,
 * since a null first item means the bars hold another page.
 */
#include "SupervisionActions.h"

#include "ActionBar.h"
#include "ActionsPanel.h"
#include "SupervisionGrid.h"
#include "TFrmMain.h"

#include "ActionsLog.h"
#include "PermissionCheck.h"
#include "TFrmOpen.h"
#include "TFrmWol.h"

#include "TFrmColaMensajes.h"
#include "agentlink/ListaPuestos.h"
#include "agentlink/TTareaCliente.h"
#include "db/DbError.h"
#include "db/DbTable.h"
#include "db/TDatos.h"
#include "db/TFrmAcceso.h"
#include "lang/WindowLanguage.h"
#include "ui/MessageBoxes.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTreeWidget>

#include <exception>

namespace {

// The table's order is the Accion order: entry i goes to bar i / 2 and to slot i of m_items and
// m_comandos.
struct Definicion
{
    const char *clave;                 // caption: a text of the window's language
    int imagen;                        // in the actions image list
    void (TFrmMain::*manejador)();
};

// Bar 0 session, bar 1 workstation, bar 2 group; two items each, in this order.
constexpr std::array<Definicion, SupervisionSelection::kAcciones> kDefiniciones{{
    {"CerrarSesion", 10, &TFrmMain::CerrarSesionClick},
    {"IniciarConversacion", 15, &TFrmMain::IniciarConversacionClick},
    {"EncenderEquipo", 16, &TFrmMain::EncenderEquipoClick},
    {"ApagarEquipo", 18, &TFrmMain::ApagarEquipoClick},
    {"EncenderEquipos", 17, &TFrmMain::EncenderEquiposClick},
    {"ApagarEquipos", 19, &TFrmMain::ApagarEquiposClick},
}};

} // namespace

// The object is a child of the window, so the stored window reference lives as long as it does.
SupervisionActions::SupervisionActions(TFrmMain &ventana) : QObject{&ventana}, m_ventana{ventana}
{
    setObjectName(QStringLiteral("SupervisionActions"));
    SupervisionGrid *rejilla = m_ventana.rejilla();
    m_menu = new QMenu(rejilla);
    m_menu->setObjectName(QStringLiteral("JvContenidoPopupMenu"));
    // Right-clicking selects the row first (the grid does), then the menu opens over it.
    rejilla->viewport()->installEventFilter(this);
    // Each selection change in the grid recomputes which items and commands are offered.
    connect(rejilla, &SupervisionGrid::seleccionCambiada, this, &SupervisionActions::ActualizarAccionesSupervision);
}

QString SupervisionActions::texto(const char *clave) const
{
    return m_ventana.idioma()->text(QLatin1String(clave));
}

void SupervisionActions::CrearAccionesSupervision()
{
    ActionsPanel &panel = *m_ventana.panelAcciones();
    const ImageList &imagenes = m_ventana.imagenes().Acciones;
    // Clearing first lets this run again after the panel is rebuilt without doubling the menu's
    // commands; the slots of m_comandos are all reassigned below.
    m_menu->clear();
    for (int i = 0; i < kAcciones; ++i) {
        const Definicion &d = kDefiniciones[std::size_t(i)];
        // i / 2 puts items 0 and 1 in bar 0, 2 and 3 in bar 1, 4 and 5 in bar 2.
        ActionBar *barra = panel.barra(i / 2);
        // The item is parented to its bar and dies with it when the panel is rebuilt; m_items
        // holds QPointer so the slot then reads null.
        auto *item = new QAction(imagenes.icon(d.imagen), texto(d.clave), barra);
        item->setObjectName(QLatin1String(d.clave));
        connect(item, &QAction::triggered, &m_ventana, d.manejador);
        barra->addItem(item);
        m_items[std::size_t(i)] = item;

        // The menu gets its own action, so hiding a bar item leaves its command in the menu, only
        // disabled.
        QAction *comando = m_menu->addAction(imagenes.icon(d.imagen), texto(d.clave));
        comando->setObjectName(QLatin1String(d.clave));
        connect(comando, &QAction::triggered, &m_ventana, d.manejador);
        m_comandos[std::size_t(i)] = comando;
        // Separators after items 1 and 3 split the menu into session, workstation and group
        // commands, like the bars.
        if (i == 1 || i == 3)
            m_menu->addSeparator();
    }
    // This page fills only bars 0 to 2, so bar 3 is hidden.
    panel.barra(3)->hide();
}

// Builds a SupervisionSelection from the grid's selection record for its node, the grid's
// row-to-entry map and the locked table, and returns the callback's result; the lock is held until
// the callback returns.
template<typename F>
auto SupervisionActions::leerSeleccion(F &&leer) const
{
    // Callers make sure the table exists.
    static const QList<int> ninguna;
    const SupervisionGrid &rejilla = *m_ventana.rejilla();
    const TFilas_seleccionadas *registro = rejilla.seleccion();
    const auto tabla = m_ventana.lista()->locked();
    return leer(SupervisionSelection{registro ? registro->Filas : ninguna, rejilla.FilasPuestos(), tabla});
}

void SupervisionActions::ActualizarAccionesSupervision()
{
    if (m_items[0].isNull())
        return;   // the bars show another page's actions
    // With no workstation list the default offer is kept, so nothing is offered.
    SupervisionSelection::Oferta oferta{};
    if (m_ventana.lista())
        oferta = leerSeleccion([](const SupervisionSelection &s) { return s.oferta(); });
    for (int i = 0; i < kAcciones; ++i) {
        // Items may already be gone with their bar, hence the null check; menu commands live as
        // long as the menu.
        if (QAction *item = m_items[std::size_t(i)])
            item->setVisible(oferta[std::size_t(i)]);
        m_comandos[std::size_t(i)]->setEnabled(oferta[std::size_t(i)]);
    }
    // Bars change height as items show or hide, so the panel lays itself out again.
    m_ventana.panelAcciones()->JvAccionesResize();
}

bool SupervisionActions::eventFilter(QObject *watched, QEvent *event)
{
    // Right press already selected the row in the grid's mousePressEvent, which comes before the
    // context menu event; the offer is recomputed first so the menu matches it.
    if (event->type() == QEvent::ContextMenu && watched == m_ventana.rejilla()->viewport()) {
        if (!m_items[0].isNull() && m_ventana.lista()) {
            ActualizarAccionesSupervision();
            m_menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        }
        // The event is consumed even when no menu opens, so the viewport never gets its default
        // context menu handling.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Success returns before any catch. Database errors give their message, standard exceptions their
// what() text, anything else a fixed text; the failure is logged under que and shown in an error
// box titled with the window's Atencion text.
void SupervisionActions::guarded(const char *que, const std::function<void()> &trabajo)
{
    QString fallo;
    try {
        trabajo();
        return;
    } catch (const DbError &e) {
        fallo = e.message();
    } catch (const std::exception &e) {
        fallo = QString::fromUtf8(e.what());
    } catch (...) {
        fallo = QStringLiteral("Unknown error");
    }
    qCWarning(lcActions).noquote() << que << "failed:" << fallo;
    MessageBoxes::show(&m_ventana, MessageBoxes::Icon::Error, texto("Atencion"), fallo);
}

// --- Session and conversation ----------------------------------------------------------

void SupervisionActions::CerrarSesionClick()
{
    guarded("Logging off", [this] { abrirEleccion(Dialogo::CerrarSesion); });
}

void SupervisionActions::IniciarConversacionClick()
{
    guarded("Starting a conversation", [this] { abrirEleccion(Dialogo::Conversacion); });
}

void SupervisionActions::abrirEleccion(Dialogo dialogo)
{
    // Without a workstation list there is nothing to choose from.
    if (!m_ventana.lista())
        return;
    TFrmOpen dlg(m_ventana.idioma()->language(), &m_ventana);
    dlg.setAccion(dialogo == Dialogo::CerrarSesion ? TFrmOpen::Accion::CerrarSesion : TFrmOpen::Accion::Conversacion);
    // The dialog is given the selected workstations that have a session, and set blocked when
    // there are none.
    dlg.PuestosElegidos() = leerSeleccion([](const SupervisionSelection &s) {
        return s.elegidos(SupervisionSelection::Criterio::ConSesion);
    });
    dlg.setBloqueado(dlg.PuestosElegidos().isEmpty());
    TFrmOpen::Rutinas rutinas;
    rutinas.CerrarSesionElegidos = [this](const PuestosElegidos &p, int fila) { m_ventana.CerrarSesionElegidos(p, fila); };
    rutinas.ConversarElegidos = [this](const PuestosElegidos &p, int fila) { m_ventana.ConversarElegidos(p, fila); };
    dlg.setRutinas(std::move(rutinas));
    dlg.exec();
    // The offer is recomputed once the dialog closes, whatever it returned.
    ActualizarAccionesSupervision();
}

void SupervisionActions::CerrarSesionElegidos(const PuestosElegidos &elegidos, int fila)
{
    if (ListaPuestos *lista = m_ventana.lista())
        lista->CerrarSesionElegidos(elegidos, fila);
}

void SupervisionActions::ConversarElegidos(const PuestosElegidos &elegidos, int fila)
{
    ListaPuestos *lista = m_ventana.lista();
    TFrmColaMensajes *cola = m_ventana.colaMensajes();
    // Both the list and the queue window are needed; without either nothing opens.
    if (!lista || !cola)
        return;
    struct Conversacion
    {
        int idPuesto;
        QString host;
        QString usuario;
    };
    // Copies of ID, host and user leave the locked block, so no entry pointer is kept once the
    // lock is released.
    QList<Conversacion> abrir;
    {
        const auto tabla = lista->locked();
        for (const TSelPuestos &elegido : elegidos) {
            const TTareaCliente *e = tabla.at(elegido.Indice);
            // fila is a position in the entry's user list; a missing entry or a position past its
            // users is skipped. With users [a, b], fila 1 opens b and fila 2 nothing.
            if (e && fila >= 0 && fila < e->Usuarios.size())
                abrir.append({e->IdPuesto, e->Host, e->Usuarios.at(fila)});
        }
    }
    // The windows open without the table lock: agents keep being answered meanwhile.
    for (const Conversacion &c : std::as_const(abrir)) {
        QTreeWidgetItem *entrada = cola->AnadirConversacion(c.idPuesto, c.host, false, std::nullopt, c.usuario);
        // The lines this user wrote that still wait in the queue's entry go to the window and
        // leave the entry, so that they are not shown twice; other users' lines stay.
        QStringList pendientes = entrada->data(0, TFrmColaMensajes::PendientesRole).toStringList();
        QStringList remitentes = entrada->data(0, TFrmColaMensajes::RemitentesRole).toStringList();
        QStringList suyas;
        // Walking backwards keeps takeAt and removeAt from shifting indices not yet visited, and
        // prepend keeps the taken lines in order. Lines [x, y, z] from [u, v, u] with user u give
        // suyas [x, z], leaving [y] from [v].
        for (qsizetype i = pendientes.size() - 1; i >= 0; --i) {
            // A line with no sender recorded counts as written by the user shown in the entry's
            // user column.
            const QString quien = i < remitentes.size() ? remitentes.at(i) : entrada->text(TFrmColaMensajes::ColumnUser);
            if (quien == c.usuario) {
                suyas.prepend(pendientes.takeAt(i));
                if (i < remitentes.size())
                    remitentes.removeAt(i);
            }
        }
        entrada->setData(0, TFrmColaMensajes::PendientesRole, pendientes);
        entrada->setData(0, TFrmColaMensajes::RemitentesRole, remitentes);
        // The window opens with the workstation ID stored in the entry and its computer column
        // text.
        cola->AbrirConversacion(entrada->data(0, TFrmColaMensajes::IdPuestoRole).toInt(),
                                entrada->text(TFrmColaMensajes::ColumnComputer), suyas, c.usuario);
    }
}

// --- Power on ------------------------------------------------------------------------------

void SupervisionActions::EncenderEquipoClick()
{
    guarded("Powering on", [this] {
        if (!m_ventana.lista())
            return;
        int idPuesto = 0;
        // Only the focused entry is powered on, not every selected row; the callback returns 0
        // only because leerSeleccion must return a value, the ID coming out by reference.
        leerSeleccion([&](const SupervisionSelection &s) {
            if (const TTareaCliente *e = s.entradaEnfocada())
                idPuesto = e->IdPuesto;
            return 0;
        });
        // An ID of 0 is taken as no focused entry.
        if (idPuesto == 0)
            return;
        DbTable *puestos = m_ventana.datos() ? m_ventana.datos()->table(QStringLiteral("Puestos")) : nullptr;
        // A workstation with no row in the Puestos table is only logged and no dialog opens; the
        // check needs the data module, so openWol always finds it.
        if (!puestos || !puestos->locate(QStringLiteral("ID"), idPuesto, false)) {
            qCInfo(lcActions) << "power on: workstation" << idPuesto << "has no row";
            return;
        }
        openWol(false, idPuesto);
    });
}

void SupervisionActions::EncenderEquiposClick()
{
    guarded("Powering on", [this] {
        // The group dialog needs the database connection only, not the workstation list.
        if (!m_ventana.datos())
            return;
        openWol(true, 0);
        m_ventana.update();
    });
}

void SupervisionActions::openWol(bool varios, int idPuesto)
{
    // Callers make sure datos exists: both paths check it before calling.
    TFrmWol dlg(m_ventana.datos()->ADOConnection, m_ventana.idioma()->language(), &m_ventana);
    dlg.setTask(WolWorker::Task::PowerOn);
    dlg.setVarios(varios);
    if (varios) {
        // The group is the current node of the supervision page's tree, its ID in Qt::UserRole, 0
        // when no node is current.
        const QTreeWidgetItem *nodo = m_ventana.arbol(TFrmMain::kPaginaSupervision)->currentItem();
        dlg.setGroupId(nodo ? nodo->data(0, Qt::UserRole).toInt() : 0);
        dlg.showLabel(TFrmWol::Label::WolAll);
    } else {
        dlg.setRegistroPuesto(idPuesto);
        dlg.showLabel(TFrmWol::Label::WolOne);
    }
    dlg.exec();
}

// --- Shut down -----------------------------------------------------------------------------

bool SupervisionActions::permisoApagado(bool todos)
{
    TDatos *datos = m_ventana.datos();
    if (!datos)
        return false;
    TFrmAcceso *acceso = m_ventana.acceso();
    PermissionCheck permiso(
        datos->ADOConnection, [acceso] { return acceso ? acceso->supervisor() : QString(); }, &m_ventana);
    return permiso.comprobar_permiso_apagado(todos);
}

void SupervisionActions::ApagarEquipoClick()
{
    guarded("Shutting down", [this] {
        // Permission is asked first; without a list nothing opens even when it is granted.
        if (!permisoApagado(false) || !m_ventana.lista())
            return;
        TFrmOpen dlg(m_ventana.idioma()->language(), &m_ventana);
        dlg.setAccion(TFrmOpen::Accion::ApagarElegidos);
        dlg.PuestosElegidos() = leerSeleccion([](const SupervisionSelection &s) {
            // Only the connected workstations of the selection are offered for shutdown.
            return s.elegidos(SupervisionSelection::Criterio::Conectadas);
        });
        dlg.setBloqueado(dlg.PuestosElegidos().isEmpty());
        TFrmOpen::Rutinas rutinas;
        rutinas.ApagarElegidos = [this](const PuestosElegidos &p, int modo) { m_ventana.ApagarElegidos(p, modo); };
        dlg.setRutinas(std::move(rutinas));
        // The offer is recomputed only when the dialog was not cancelled.
        if (dlg.exec() != QDialog::Rejected)
            ActualizarAccionesSupervision();
    });
}

void SupervisionActions::ApagarEquiposClick()
{
    guarded("Shutting down the group", [this] {
        if (!permisoApagado(true) || !m_ventana.lista())
            return;
        TFrmOpen dlg(m_ventana.idioma()->language(), &m_ventana);
        // The group shutdown takes no workstation list; its routine gets only the mode.
        dlg.setAccion(TFrmOpen::Accion::ApagarTodos);
        TFrmOpen::Rutinas rutinas;
        rutinas.ApagarGrupo = [this](int modo) { m_ventana.ApagarGrupo(modo); };
        dlg.setRutinas(std::move(rutinas));
        if (dlg.exec() != QDialog::Rejected)
            ActualizarAccionesSupervision();
    });
}

void SupervisionActions::ApagarElegidos(const PuestosElegidos &elegidos, int modo)
{
    if (ListaPuestos *lista = m_ventana.lista())
        lista->ApagarElegidos(elegidos, modo);
}

void SupervisionActions::ApagarGrupo(int modo)
{
    // The group selected in the second tree; the root, or a group without its row: all.
    if (ListaPuestos *lista = m_ventana.lista())
        lista->ApagarGrupo(m_ventana.nombreGrupoSeleccionado(), modo);
}

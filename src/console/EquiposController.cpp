/*
 * Drives the workstations page of the console window. It builds the two action bars and the list's
 * context menu, keeps their items shown or enabled to match the list selection and the group tree,
 * and runs the add, modify, delete, move and WOL routines for workstations and groups. A routine
 * checks permission, runs a dialog through runDialog, and writes through the dialog or
 * MaintenanceService. It then brings the live ListaPuestos entries, the cached Puestos and Grupos
 * tables, the trees and the grid back into step. Live entries are changed under the list's lock,
 * and grid selections are cleared wherever row numbers could now stand for other workstations.
 */
#include "EquiposController.h"

#include "ActionBar.h"
#include "ActionsPanel.h"
#include "ConsoleLog.h"
#include "GradientHeader.h"
#include "TFrmMain.h"
#include "TimerPause.h"
#include "WorkstationList.h"

#include "MaintenanceService.h"
#include "NetworkProviders.h"
#include "PermissionCheck.h"
#include "TFrmModPuestos.h"
#include "TFrmNGrupo.h"
#include "TFrmWol.h"
#include "TFrmnpuestos.h"

#include "agentlink/AgentLink.h"
#include "agentlink/ListaPuestos.h"
#include "agentlink/TTareaCliente.h"
#include "db/DbTable.h"
#include "db/TDatos.h"
#include "lang/WindowLanguage.h"
#include "ui/MessageBoxes.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>

namespace {

// Names of the two cached tables that the routines refresh and search.
const QString kPuestos = QStringLiteral("Puestos");
const QString kGrupos = QStringLiteral("Grupos");

// One bar or menu entry: the language key of its caption, its index in the Acciones image list (-1
// for none) and the window routine it triggers.
struct ActionItem
{
    const char *caption;
    int picture;
    void (TFrmMain::*routine)();   // guarded: a failure is shown, never thrown out of a slot
};

// The two bars of the page, in the order of their items.
const ActionItem kBarItems[2][4] = {
    {{"add", 0, &TFrmMain::AltaPuesto},
     {"mod", 1, &TFrmMain::EditarPuesto},
     {"erase", 2, &TFrmMain::BajaPuesto},
     {"HabWOL", 3, &TFrmMain::PrepararWOLPuesto}},
    {{"add", 0, &TFrmMain::AltaGrupo},
     {"mod", 1, &TFrmMain::EditarGrupo},
     {"erase", 2, &TFrmMain::BajaGrupo},
     {"HabWOL", 3, &TFrmMain::PrepararWOLTodos}},
};

// The context menu's entries; a separator goes between the third and the fourth.
const ActionItem kMenuItems[6] = {
    {"addpuesto", 0, &TFrmMain::AltaPuesto},  {"modpuesto", -1, &TFrmMain::EditarPuesto},
    {"erasepuesto", -1, &TFrmMain::BajaPuesto}, {"addgrupo", -1, &TFrmMain::AltaGrupo},
    {"modgrupo", -1, &TFrmMain::EditarGrupo},  {"erasegrupo", -1, &TFrmMain::BajaGrupo},
};

// Strips every leading space, so "  pc01" compares equal to host "pc01"; trailing spaces stay.
QString caption(const QTreeWidgetItem *item)
{
    // The list shows "  " + host.
    QString text = item->text(0);
    while (text.startsWith(u' '))
        text.remove(0, 1);
    return text;
}

} // namespace

EquiposController::EquiposController(TFrmMain &window) : QObject{&window}, m_window{window}
{
    setObjectName(QStringLiteral("EquiposController"));
    WorkstationList *list = m_window.listaPuestos();
    // The menu is a child of the list, so it lives as long as the list does.
    m_menu = new QMenu(list);
    m_menu->setObjectName(QStringLiteral("JvContenidoPopupMenu"));
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens only while the list's page is shown and after buildMenu has filled it, and
    // the enabled states are brought up to date just before it pops up.
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint &pos) {
        if (!listShown() || m_menu->isEmpty())
            return;
        ActualizarAccionesEquipos();
        m_menu->popup(list->viewport()->mapToGlobal(pos));
    });
    // Both filters are needed: key presses reach the list itself, while double clicks reach its
    // viewport.
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
}

bool EquiposController::eventFilter(QObject *watched, QEvent *event)
{
    // Double-click on the list, or Enter in it: modify the selected workstation or add one.
    WorkstationList *list = m_window.listaPuestos();
    const bool dobleClic = watched == list->viewport() && event->type() == QEvent::MouseButtonDblClick;
    bool intro = false;
    if (watched == list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        intro = key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    if (!dobleClic && !intro)
        return false;
    // Queued: the dialogs open once the click or key has been dealt with.
    QMetaObject::invokeMethod(&m_window, &TFrmMain::JvContenidoListViewDblClick, Qt::QueuedConnection);
    // Returning true consumes the event, so the list's own handling of that double click or Enter
    // does not run.
    return true;
}

EquiposController::~EquiposController() = default;

QString EquiposController::text(const QString &key) const
{
    return m_window.idioma()->text(key);
}

int EquiposController::language() const
{
    return m_window.idioma()->language();
}

int EquiposController::runDialog(QDialog &dialog)
{
    // When m_runDialog is set, it runs the dialog and its result is returned in place of exec's.
    return m_runDialog ? m_runDialog(dialog) : dialog.exec();
}

QList<NetworkProvider *> EquiposController::providers()
{
    // Providers are created on first use and then reused; if create returns an empty list, it is
    // called again next time.
    if (m_providers.isEmpty())
        m_providers = NetworkProviders::create(this);
    return m_providers;
}

// --- Bars and menu -----------------------------------------------------------------------

void EquiposController::CrearAccionesEquipos()
{
    ActionsPanel *panel = m_window.panelAcciones();
    const ImageList &pictures = m_window.imagenes().Acciones;
    // Two bars of four items. Each action belongs to its bar and is also kept in m_items, which
    // barItem reads for visibility updates.
    for (int b = 0; b < 2; ++b) {
        ActionBar *bar = panel->barra(b);
        for (int i = 0; i < 4; ++i) {
            const ActionItem &entry = kBarItems[b][i];
            auto *action = new QAction(pictures.icon(entry.picture), text(QLatin1String(entry.caption)), bar);
            // Object names take the form of the bar's name followed by Item0 to Item3.
            action->setObjectName(bar->objectName() + QStringLiteral("Item") + QString::number(i));
            connect(action, &QAction::triggered, &m_window, entry.routine);
            bar->addItem(action);
            m_items[b][i] = action;
        }
    }
    // The menu is built after the bars, and then both are brought to the current selection.
    buildMenu();
    ActualizarAccionesEquipos();
}

void EquiposController::buildMenu()
{
    // Clearing first lets buildMenu run again without doubling the entries; m_menuItems is filled
    // anew below.
    m_menu->clear();
    const ImageList &pictures = m_window.imagenes().Acciones;
    for (int i = 0; i < 6; ++i) {
        if (i == 3)
            m_menu->addSeparator();
        const ActionItem &entry = kMenuItems[i];
        QAction *action = m_menu->addAction(text(QLatin1String(entry.caption)));
        action->setObjectName(QLatin1String(entry.caption));
        if (entry.picture >= 0)
            action->setIcon(pictures.icon(entry.picture));
        connect(action, &QAction::triggered, &m_window, entry.routine);
        m_menuItems[i] = action;
    }
}

QAction *EquiposController::barItem(Bar bar, Item item) const
{
    // Returns the stored pointer, which may be null, so callers check it.
    return m_items[int(bar)][int(item)].data();
}

void EquiposController::ActualizarAccionesEquipos()
{
    // Nothing changes while the list's page is hidden.
    if (!listShown())
        return;
    WorkstationList *list = m_window.listaPuestos();
    // s counts the selected rows, n all rows, and g says whether a group node is current in tree
    // 0. With two of ten rows selected, Add and Erase show, while Mod and WOL, which need exactly
    // one row, hide.
    const int s = int(list->selectedItems().size());
    const int n = list->topLevelItemCount();
    const bool g = groupSelected();
    const auto show = [this](Bar bar, Item item, bool shown) {
        if (QAction *action = barItem(bar, item))
            action->setVisible(shown);
    };
    show(Bar::Puestos, Item::Add, true);
    show(Bar::Puestos, Item::Mod, s == 1 && n > 0);
    show(Bar::Puestos, Item::Erase, s >= 1 && n > 0);
    show(Bar::Puestos, Item::Wol, s == 1 && n > 0);
    show(Bar::Grupos, Item::Add, true);
    show(Bar::Grupos, Item::Mod, g);
    show(Bar::Grupos, Item::Erase, g);
    show(Bar::Grupos, Item::Wol, n > 0);
    // Menu entries are enabled or disabled rather than hidden; a null first entry means the menu
    // was never built.
    if (m_menuItems[0]) {
        m_menuItems[0]->setEnabled(true);
        m_menuItems[1]->setEnabled(s == 1 && n > 0);
        m_menuItems[2]->setEnabled(s >= 1 && n > 0);
        m_menuItems[3]->setEnabled(true);
        m_menuItems[4]->setEnabled(g);
        m_menuItems[5]->setEnabled(g);
    }
    // Called last, so the panel lays itself out for the items as they are now shown.
    m_window.panelAcciones()->JvAccionesResize();
}

// --- State of the page -------------------------------------------------------------------

bool EquiposController::listShown() const
{
    const QWidget *list = m_window.listaPuestos();
    // The list counts as shown when it has a parent and that parent is not hidden.
    return list->parentWidget() && !list->parentWidget()->isHidden();
}

int EquiposController::selectedGroup() const
{
    const QTreeWidgetItem *node = m_window.arbol(0)->currentItem();
    // No node or the root node gives 0; a child node gives its group id from Qt::UserRole.
    return node && node->parent() ? node->data(0, Qt::UserRole).toInt() : 0;
}

bool EquiposController::groupSelected() const
{
    const QTreeWidgetItem *node = m_window.arbol(0)->currentItem();
    return node && node->parent();
}

QList<int> EquiposController::selectedIds() const
{
    QList<int> ids;
    const WorkstationList *list = m_window.listaPuestos();
    // Ids in list order, read from the WorkstationList::kRolId role of column 0.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        if (item->isSelected())
            ids.append(item->data(0, WorkstationList::kRolId).toInt());
    }
    return ids;
}

bool EquiposController::tableHasRows(const QString &table) const
{
    TDatos *datos = m_window.datos();
    const DbTable *t = datos ? datos->table(table) : nullptr;
    // False when the data module, the table or any row is missing.
    return t && t->rowCount() > 0;
}

void EquiposController::refreshTables()
{
    // A table that is not open is skipped.
    for (const QString &name : {kPuestos, kGrupos}) {
        if (DbTable *t = m_window.datos()->table(name))
            t->refresh();
    }
}

void EquiposController::focusList()
{
    m_window.listaPuestos()->setFocus();
}

void EquiposController::focusTree()
{
    m_window.arbol(0)->setFocus();
}

void EquiposController::selectNode(int tree, int node)
{
    QTreeWidget *arbol = m_window.arbol(tree);
    QTreeWidgetItem *root = arbol->topLevelItem(0);
    if (!root)
        return;
    // node counts the root's children from 1, and 0 means the root; an index past the last child
    // falls back to the root. For example, node 3 selects root->child(2).
    QTreeWidgetItem *item = node > 0 ? root->child(node - 1) : root;
    if (!item)
        item = root;
    // Selecting a node refreshes it: its change handler runs now, also for the same node.
    {
        // Signals are blocked so the change handler does not run twice. It is called directly
        // below, which refreshes the view even when the same node was already current.
        const QSignalBlocker quiet(arbol);
        arbol->setCurrentItem(item);
    }
    if (tree == 0)
        m_window.JvNavegacionTreeView0Change();
    else
        refreshGrid();
}

void EquiposController::refreshGrid()
{
    m_window.JvNavegacionTreeView1Change();
    // Rebuilding the grid titles the content "Puestos"; on this page the list is what shows.
    if (listShown()) {
        if (auto *header = m_window.findChild<GradientHeader *>(QStringLiteral("JvContenidoHeader")))
            header->setText(text(QStringLiteral("Equipos")));
    }
}

void EquiposController::refillTrees(int node)
{
    // Refills both group trees and selects the node at the same index in each: tree 0's handler
    // refreshes the list, and tree 1 refreshes the grid.
    m_window.LlenarGrupos(m_window.arbol(0), 20);
    m_window.LlenarGrupos(m_window.arbol(1), 13);
    selectNode(0, node);
    selectNode(1, node);
}

void EquiposController::selectHost(const QString &host)
{
    WorkstationList *list = m_window.listaPuestos();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        // The first row whose text without leading spaces equals host becomes the only selection
        // and is scrolled into view; with no match the selection stays as it was.
        if (caption(item) == host) {
            list->clearSelection();
            list->setCurrentItem(item);
            item->setSelected(true);
            list->scrollToItem(item);
            return;
        }
    }
}

void EquiposController::afterWorkstationChange(const QString &host)
{
    // The list is refilled first, so the host can be found among the new rows.
    m_window.JvNavegacionTreeView0Change();
    selectHost(host);
    // Grid rows now show other workstations: a selection kept by row number would point at
    // the wrong ones.
    m_window.selecciones().limpiarTodas();
    refreshGrid();
    ActualizarAccionesEquipos();
}

// --- Workstations ------------------------------------------------------------------------

void EquiposController::AltaPuesto()
{
    // Without permission the routine only returns focus to the list.
    if (!m_window.permisos().comprobar_permiso_puestos()) {
        focusList();
        return;
    }
    TDatos &datos = *m_window.datos();
    TFrmnpuestos dialog(datos.ADOConnection, providers(), language(), &m_window);
    // The dialog starts on the group that is current in the tree, or 0 for the root.
    dialog.setGroups(selectedGroup());
    if (runDialog(dialog) == QDialog::Accepted) {
        const QStringList added = dialog.addedHosts();
        refreshTables();
        if (ListaPuestos *lista = m_window.lista()) {
            // The timer stays paused while entries are added and renumbered, and resumes when
            // quiet goes out of scope.
            const TimerPause quiet(m_window.link()->TimerPuestos);
            // Every new entry gets its pump: without one it would never carry a command.
            for (const QString &host : added)
                lista->AnadirPuesto(host, true);
            lista->RenumerarPuestos();
        }
        const auto *typed = dialog.findChild<QLineEdit *>(QStringLiteral("DBHost"));
        // Selects the host typed in the dialog's DBHost box when that box exists, or else the
        // first added host, which is empty when none was added.
        afterWorkstationChange(typed ? typed->text().trimmed() : added.value(0));
    }
    focusList();
}

void EquiposController::EditarPuesto()
{
    // Returns without a message when Puestos is empty or not open.
    if (!tableHasRows(kPuestos))
        return;
    if (!m_window.permisos().comprobar_permiso_puestos()) {
        focusList();
        return;
    }
    WorkstationList *list = m_window.listaPuestos();
    QTreeWidgetItem *item = list->currentItem();
    // The current item counts only if it is selected; otherwise the first selected item is used,
    // and with none a warning is shown.
    if (!item || !item->isSelected())
        item = list->selectedItems().value(0);
    if (!item) {
        MessageBoxes::show(&m_window, MessageBoxes::Icon::Warning, text(QStringLiteral("atencion")),
                           text(QStringLiteral("selectPuesto")));
        return;
    }
    TDatos &datos = *m_window.datos();
    DbTable &puestos = *datos.table(kPuestos);
    const int id = item->data(0, WorkstationList::kRolId).toInt();
    // A row deleted since the list was filled opens no dialog.
    if (puestos.locate(QStringLiteral("id"), id, false)) {
        const QString host = puestos.value(QStringLiteral("host")).toString();
        TFrmModPuestos dialog(datos.ADOConnection, language(), &m_window);
        dialog.setWorkstation(host, puestos.value(QStringLiteral("mac")).toString(),
                              puestos.value(QStringLiteral("grupo")).toInt());
        // Learnt addresses go into the six boxes as well as into the database.
        dialog.setWakeOnLanEntry([this, id, &datos](TFrmModPuestos &owner) {
            // Opened with the modify dialog as its parent; the callback captures id and the local
            // datos reference, so it is used only while this routine runs.
            TFrmWol wol(datos.ADOConnection, language(), &owner);
            wol.setTask(WolWorker::Task::Learn);
            wol.setRegistroPuesto(id);
            wol.showLabel(TFrmWol::Label::One);
            // The learnt pairs are joined with '-' into one address for the modify dialog's boxes,
            // so "AA" and "BB" become "AA-BB".
            wol.setMacBoxes([&owner](const QStringList &pairs) { owner.setMacBoxes(pairs.join(u'-')); });
            runDialog(wol);
        });
        if (runDialog(dialog) == QDialog::Accepted) {
            refreshTables();
            DbTable &grupos = *datos.table(kGrupos);
            const int group = dialog.chosenGroup();
            // Group 0, or an id not found in Grupos, gives an empty name, which means no group.
            const QString groupName = group != 0 && grupos.locate(QStringLiteral("ID"), group, false)
                                          ? grupos.value(QStringLiteral("Nombre")).toString()
                                          : QString{};
            // The entry keeps its connection and sessions: only its group is the row's new one.
            if (ListaPuestos *lista = m_window.lista()) {
                // The lock is held while table lives, and only the matching entry's group name
                // changes.
                const auto table = lista->locked();
                if (TTareaCliente *entry = table.findId(id))
                    entry->NombreGrupo = groupName;
            }
            // The host from the dialog, which may have been changed, is selected after the list is
            // refilled.
            afterWorkstationChange(dialog.host());
        }
    }
    focusList();
}

void EquiposController::BajaPuesto()
{
    // Nothing happens without rows or a selection, and no message is shown.
    if (!tableHasRows(kPuestos) || m_window.listaPuestos()->selectedItems().isEmpty())
        return;
    TDatos &datos = *m_window.datos();
    DbTable &puestos = *datos.table(kPuestos);
    // Refreshed before the ids are checked, so rows deleted meanwhile are found gone.
    puestos.refresh();
    if (!m_window.permisos().comprobar_permiso_puestos()) {
        focusList();
        return;
    }
    QList<int> ids;
    const QList<int> chosen = selectedIds();
    // From the last to the first; rows gone meanwhile are skipped.
    for (auto it = chosen.crbegin(); it != chosen.crend(); ++it) {
        if (puestos.locate(QStringLiteral("id"), *it, false))
            ids.append(*it);
    }
    if (ids.isEmpty()) {
        focusList();
        return;
    }
    QString question = text(QStringLiteral("EliminarPuestos"));
    // A single chosen row is asked about by its host name; several rows use the general question.
    if (chosen.size() == 1) {
        puestos.locate(QStringLiteral("id"), ids.first(), false);
        question = text(QStringLiteral("EliminarPuesto")) + u' ' +
                   puestos.value(QStringLiteral("host")).toString().trimmed();
    }
    if (MessageBoxes::ask(&m_window, text(QStringLiteral("Atencion")), question) != MessageBoxes::Answer::Yes) {
        focusList();
        return;
    }
    {
        const TimerPause quiet(m_window.link()->TimerPuestos);
        // The rows go in one transaction; a failure throws before any entry is touched.
        MaintenanceService(datos.ADOConnection).deleteWorkstations(ids);
        if (ListaPuestos *lista = m_window.lista()) {
            const auto table = lista->locked();
            for (int id : std::as_const(ids))
                lista->QuitarPuesto(table.findId(id));
            lista->RenumerarPuestos();
        }
        // Selections are cleared and the tables refreshed while the timer is still paused.
        m_window.selecciones().limpiarTodas();
        refreshTables();
        // The grid forgets the removed entries before the timer may run again.
        m_window.JvNavegacionTreeView0Change();
        refreshGrid();
    }
    // Runs after the pause has ended and the lock has been released.
    ActualizarAccionesEquipos();
    focusList();
}

void EquiposController::PrepararWOLPuesto()
{
    if (!m_window.permisos().comprobar_permiso_puestos()) {
        focusList();
        return;
    }
    const QList<QTreeWidgetItem *> chosen = m_window.listaPuestos()->selectedItems();
    TDatos &datos = *m_window.datos();
    DbTable &puestos = *datos.table(kPuestos);
    // Needs exactly one selected row whose host is in Puestos; that row's id tells the dialog
    // which record to learn for.
    if (tableHasRows(kPuestos) && chosen.size() == 1 &&
        puestos.locate(QStringLiteral("host"), caption(chosen.first()).trimmed(), false)) {
        TFrmWol dialog(datos.ADOConnection, language(), &m_window);
        dialog.setTask(WolWorker::Task::Learn);
        dialog.setRegistroPuesto(puestos.value(QStringLiteral("id")).toInt());
        // One workstation with label One here; PrepararWOLTodos uses the opposite settings with
        // the whole list.
        dialog.setVarios(false);
        dialog.showLabel(TFrmWol::Label::One);
        runDialog(dialog);
        refreshTables();   // the addresses it learnt
    }
    focusList();
}

void EquiposController::PrepararWOLTodos()
{
    if (!m_window.permisos().comprobar_permiso_puestos()) {
        focusList();
        return;
    }
    if (tableHasRows(kPuestos)) {
        TDatos &datos = *m_window.datos();
        QList<TFrmWol::ListEntry> entries;
        const WorkstationList *list = m_window.listaPuestos();
        // Every list row, selected or not, is passed with its id and its text as shown, leading
        // spaces included.
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = list->topLevelItem(i);
            entries.append({item->data(0, WorkstationList::kRolId).toInt(), item->text(0)});
        }
        TFrmWol dialog(datos.ADOConnection, language(), &m_window);
        dialog.setTask(WolWorker::Task::Learn);
        // Record 0, with the whole list passed instead of a single id.
        dialog.setRegistroPuesto(0);
        dialog.setVarios(true);
        dialog.setWorkstationList(entries);
        dialog.showLabel(TFrmWol::Label::All);
        runDialog(dialog);
        refreshTables();
    }
    focusList();
}

// --- Groups ------------------------------------------------------------------------------

void EquiposController::AltaGrupo()
{
    if (!m_window.permisos().comprobar_permiso_grupos()) {
        focusTree();
        return;
    }
    TDatos &datos = *m_window.datos();
    TFrmNGrupo dialog(datos.ADOConnection, language(), &m_window);
    dialog.newGroup();
    if (runDialog(dialog) == QDialog::Accepted) {
        // The group is added through MaintenanceService after the dialog is accepted, with the
        // name taken from the dialog.
        MaintenanceService(datos.ADOConnection).addGroup(dialog.name());
        refreshTables();
        m_window.selecciones().limpiarTodas();
        // Before the refill the root has childCount groups, so index childCount() + 1 selects the
        // last child once one more group is listed; with no root, 0 selects nothing.
        refillTrees(m_window.arbol(0)->topLevelItem(0) ? m_window.arbol(0)->topLevelItem(0)->childCount() + 1 : 0);
        ActualizarAccionesEquipos();
    }
    focusTree();
}

void EquiposController::EditarGrupo()
{
    if (!mayChangeSelectedGroup())
        return;
    TDatos &datos = *m_window.datos();
    DbTable &grupos = *datos.table(kGrupos);
    // The id is non-zero here, because mayChangeSelectedGroup required a child node.
    const int id = selectedGroup();
    if (grupos.locate(QStringLiteral("ID"), id, false)) {
        const QString before = grupos.value(QStringLiteral("Nombre")).toString();
        TFrmNGrupo dialog(datos.ADOConnection, language(), &m_window);
        dialog.renameGroup(id, before);
        if (runDialog(dialog) == QDialog::Accepted) {
            const QString after = dialog.name();
            MaintenanceService(datos.ADOConnection).renameGroup(id, after);
            // Live entries are matched by the group name they held before the change.
            renameLiveGroup(before, after);
            refreshTables();
            const QTreeWidgetItem *node = m_window.arbol(0)->currentItem();
            // The node's index is selected again after the refill, so the renamed group stays
            // current.
            refillTrees(node && node->parent() ? node->parent()->indexOfChild(const_cast<QTreeWidgetItem *>(node)) + 1
                                               : 0);
        }
    }
    focusTree();
}

void EquiposController::BajaGrupo()
{
    if (!mayChangeSelectedGroup())
        return;
    TDatos &datos = *m_window.datos();
    DbTable &grupos = *datos.table(kGrupos);
    const int id = selectedGroup();
    if (grupos.locate(QStringLiteral("ID"), id, false)) {
        const QString name = grupos.value(QStringLiteral("Nombre")).toString();
        if (MessageBoxes::ask(&m_window, text(QStringLiteral("Atencion")),
                              text(QStringLiteral("BorrarGrupo")) + u' ' + name) == MessageBoxes::Answer::Yes) {
            // Its workstations to no group and the row deleted, in one transaction.
            MaintenanceService(datos.ADOConnection).deleteGroup(id);
            renameLiveGroup(name, QString{});
            refreshTables();
            // Node indices after the deleted one now stand for other groups.
            m_window.selecciones().limpiarTodas();
            // The tree goes back to the root after a deletion.
            refillTrees(0);
            ActualizarAccionesEquipos();
        }
    }
    focusTree();
}

// A group routine goes on with a group table, the permission and a chosen group; each
// refusal says why, as the routines did one by one.
bool EquiposController::mayChangeSelectedGroup()
{
    // An empty Grupos returns silently; the other refusals move focus to the tree or show a
    // warning.
    if (!tableHasRows(kGrupos))
        return false;
    if (!m_window.permisos().comprobar_permiso_grupos()) {
        focusTree();
        return false;
    }
    if (!groupSelected()) {
        MessageBoxes::show(&m_window, MessageBoxes::Icon::Warning, text(QStringLiteral("atencion")),
                           text(QStringLiteral("selectgrupo")));
        return false;
    }
    return true;
}

// The live entries follow a renamed or deleted group (empty name: no group), so the grid
// keeps showing them where the database has them.
void EquiposController::renameLiveGroup(const QString &before, const QString &after)
{
    ListaPuestos *lista = m_window.lista();
    if (!lista)
        return;
    const auto table = lista->locked();
    // Every entry is checked under one lock; with an empty after, the entries of that group are
    // left with no group name.
    for (int i = 0; i < table.count(); ++i) {
        if (TTareaCliente *entry = table.at(i); entry->NombreGrupo == before)
            entry->NombreGrupo = after;
    }
}

// --- Drag and drop -----------------------------------------------------------------------

bool EquiposController::aceptaArrastre(const QObject *source) const
{
    const WorkstationList *list = m_window.listaPuestos();
    // Drops are accepted only from the workstation list or its viewport, and a null source is
    // refused.
    return source && (source == list || source == list->viewport());
}

void EquiposController::MoverPuestos(QTreeWidgetItem *node)
{
    if (!node)
        return;
    if (!m_window.permisos().comprobar_permiso_grupos()) {
        focusList();
        return;
    }
    const QList<int> ids = selectedIds();
    if (ids.isEmpty())
        return;
    TDatos &datos = *m_window.datos();
    // A drop on the root moves the workstations to group 0, which means no group.
    const int group = node->parent() ? node->data(0, Qt::UserRole).toInt() : 0;
    DbTable &grupos = *datos.table(kGrupos);
    const QString name = group != 0 && grupos.locate(QStringLiteral("ID"), group, false)
                             ? grupos.value(QStringLiteral("Nombre")).toString()
                             : QString{};
    // The drop node's index among the root's children plus one, as selectNode counts them, or 0
    // for the root.
    const int index = node->parent() ? node->parent()->indexOfChild(node) + 1 : 0;
    // All the rows in one transaction, then the entries.
    MaintenanceService(datos.ADOConnection).moveWorkstations(ids, group);
    if (ListaPuestos *lista = m_window.lista()) {
        const auto table = lista->locked();
        for (int id : ids) {
            if (TTareaCliente *entry = table.findId(id))
                entry->NombreGrupo = name;
        }
    }
    refreshTables();
    m_window.selecciones().limpiarTodas();
    // Tree 0 selects the drop node, and its handler refreshes the list for it.
    selectNode(0, index);
    refreshGrid();
    ActualizarAccionesEquipos();
}

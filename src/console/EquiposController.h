#pragma once

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class NetworkProvider;
class QAction;
class QMenu;
class QTreeWidgetItem;
class TFrmMain;

// The Equipos page of the main window: its action bars and the workstation list's context
// menu, and the routines behind them, which add, change and delete workstations and groups,
// set up wake-on-LAN and move workstations between groups. Every routine runs its permission
// check first, writes the database first (one transaction where it writes more than a row)
// and only then brings the live workstation table, the data module's tables and both views
// into step, so that a write that fails leaves all of them as they were.
class EquiposController : public QObject
{
    Q_OBJECT

public:
    // Runs a dialog modally and returns its result; tests answer the dialogs through it.
    using DialogRunner = std::function<int(QDialog &dialog)>;

    explicit EquiposController(TFrmMain &window);
    ~EquiposController() override;

    // The bars of the Equipos page (the panel has just rebuilt them empty) and the context menu.
    void CrearAccionesEquipos();
    // Shows and enables the actions for the list's selection and the first tree's node.
    void ActualizarAccionesEquipos();
    QMenu *menu() const { return m_menu; }

    void AltaPuesto();
    void EditarPuesto();
    void BajaPuesto();
    void PrepararWOLPuesto();
    void PrepararWOLTodos();
    void AltaGrupo();
    void EditarGrupo();
    void BajaGrupo();

    // Drag and drop from the workstation list onto the first tree.
    bool aceptaArrastre(const QObject *source) const;
    void MoverPuestos(QTreeWidgetItem *node);

    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
    // The network browse providers of the new-workstation dialog (by default Avahi and SMB,
    // made at the first use).
    void setProviders(QList<NetworkProvider *> providers) { m_providers = std::move(providers); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Bar { Puestos = 0, Grupos = 1 };
    enum class Item { Add = 0, Mod = 1, Erase = 2, Wol = 3 };

    QAction *barItem(Bar bar, Item item) const;
    void buildMenu();
    QString text(const QString &key) const;
    int language() const;
    int runDialog(QDialog &dialog);
    QList<NetworkProvider *> providers();

    bool listShown() const;
    // The first tree's selected group id, 0 for the root (or nothing selected).
    int selectedGroup() const;
    bool groupSelected() const;
    bool mayChangeSelectedGroup();
    void renameLiveGroup(const QString &before, const QString &after);
    // ids of the list's selected items, in list order.
    QList<int> selectedIds() const;
    bool tableHasRows(const QString &table) const;
    void refreshTables();
    // After a change: the first tree refilled or refreshed, the list's item for host
    // selected and shown, the grid's selections cleared and the second tree refreshed.
    void afterWorkstationChange(const QString &host);
    void refreshGrid();   // the second tree's node refreshed
    void refillTrees(int node);
    void selectNode(int tree, int node);
    void selectHost(const QString &host);
    void focusList();
    void focusTree();

    TFrmMain &m_window;
    QPointer<QAction> m_items[2][4];
    QMenu *m_menu{nullptr};
    QAction *m_menuItems[6]{};
    DialogRunner m_runDialog;
    QList<NetworkProvider *> m_providers;
};

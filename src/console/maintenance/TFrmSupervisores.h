#pragma once

#include "OperatorStore.h"
#include "ui/MessageBoxes.h"

#include <QDialog>
#include <QIcon>
#include <array>

class DbConnection;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolBox;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class WindowLanguage;

// "Nivel de acceso": operators are created, their passwords and permissions changed, and
// they are deleted. ADMIN keeps every permission and can't be deleted. All effects are rows
// of OPERADORES; the preferences window opens it after comprobar_permiso_configuracion.
class TFrmSupervisores : public QDialog
{
    Q_OBJECT

public:
    enum class Picture { Denied = 0, Granted = 1, Operator = 2 };
    enum class State { Browsing, Creating, Modifying };

    TFrmSupervisores(DbConnection &connection, int language = 1, QWidget *parent = nullptr);

    State state() const { return m_state; }
    WindowLanguage *language() const { return m_language; }
    // Granted marks (or check states while editing) of the eight items in column order.
    std::array<bool, OperatorStore::PermissionCount> shownPermissions() const;

    void cargar_operadores(const QString &select);
    // A message text: the language file's, else the built-in Spanish one.
    QString text(const QString &key) const;

private:
    void buildLayout();
    QString languageText(const QString &key, const QString &builtin) const;
    void message(MessageBoxes::Icon icon, const QString &key);
    void fillLists();

    QListWidget *listOf(int permission) const;
    int rowOf(int permission) const;
    void showMarks(const std::array<bool, OperatorStore::PermissionCount> &granted);
    void showCheckBoxes(const std::array<bool, OperatorStore::PermissionCount> &checked);
    void mostrar_permisos(const OperatorStore::Operator &op);
    void setEditing(bool editing);
    void setEditEnabled(QLineEdit *edit, bool enabled);
    bool selectedIsAdmin() const;
    void enterEditing(State state);
    void backToBrowsing();

    void JvTreeViewChange();
    void ToolAddClick();
    void ToolModClick();
    void ToolSaveClick();
    void ToolCancelClick();
    void ToolTrashClick();
    void BtnAllClick();
    void BtnNoneClick();
    void save();

    OperatorStore m_store;
    WindowLanguage *m_language{nullptr};
    State m_state{State::Browsing};
    bool m_creating{false};
    std::array<QIcon, 3> m_pictures;

    QLabel *m_header{nullptr};
    QTreeWidget *m_tree{nullptr};
    QLabel *m_linkNew{nullptr};
    QToolButton *m_toolAdd{nullptr};
    QToolButton *m_toolMod{nullptr};
    QToolButton *m_toolSave{nullptr};
    QToolButton *m_toolCancel{nullptr};
    QToolButton *m_toolTrash{nullptr};
    QLineEdit *m_editLogin{nullptr};
    QLineEdit *m_editPass{nullptr};
    QLineEdit *m_editPass1{nullptr};
    QToolBox *m_bands{nullptr};
    QListWidget *m_lists[4]{};
    QPushButton *m_btnAll{nullptr};
    QPushButton *m_btnNone{nullptr};
    QPushButton *m_btnClose{nullptr};
};

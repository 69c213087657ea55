/*
 * Lets operators be listed, created, have their passwords and permissions changed, and be deleted.
 * A tree of operator names sits beside name and password edits and four lists on toolbox pages,
 * which show eight permissions. Permissions 0–4 are rows of the first list; 5, 6 and 7 are each
 * the only item of lists 1, 2 and 3, as mapped by listOf/rowOf. The dialog is in one of three
 * states. In Browsing, permissions appear as granted/denied icons with the flag in Qt::UserRole.
 * ToolAddClick and ToolModClick switch to Creating or Modifying and turn them into check boxes.
 * ToolSaveClick validates and writes through OperatorStore, and ToolCancelClick discards.
 * shownPermissions reads whichever form is present. Texts come from the language file, with
 * built-in Spanish fallbacks.
 */
#include "TFrmSupervisores.h"

#include "MaintenanceLog.h"
#include "MarkPictures.h"
#include "PermissionRule.h"
#include "db/DbError.h"
#include "lang/WindowLanguage.h"
#include "ui/MessageBoxes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Number of permissions held as rows of the first list; each permission from this index on has a
// list of its own.
constexpr int FirstListItems{5};
constexpr int DialogWidth{560};
constexpr int DialogHeight{440};

// Item captions of the four lists: key prefix and the built-in Spanish text of each item.
struct ItemCaption
{
    const char16_t *key;
    const char16_t *builtin;
};
// Indexed by permission number; the order decides the list and row in which fillLists places each
// item.
constexpr ItemCaption ItemCaptions[OperatorStore::PermissionCount]{
    {u"Lista0", u"Acceso a la consola"},
    {u"Lista1", u"Mantenimiento de equipos"},
    {u"Lista2", u"Mantenimiento de grupos"},
    {u"Lista3", u"Apagar los equipos seleccionados"},
    {u"Lista4", u"Apagar todos los equipos"},
    {u"Lista_p0", u"Supervisores e idiomas"},
    {u"Lista_i0", u"Acceso al programa de informes"},
    {u"Lista_v0", u"Acceso al visor remoto"},
};
// Message texts shown when the language file lacks them.
struct BuiltinText
{
    const char16_t *key;
    const char16_t *text;
};
// Used only by text(); keys not listed here are taken from the language file with no fallback.
constexpr BuiltinText BuiltinTexts[]{
    {u"NombreUsuario", u"Escriba el nombre del supervisor."},
    {u"NombreLargo", u"El nombre no puede tener más de 30 caracteres."},
    {u"NombreExistente", u"Ya existe un supervisor con ese nombre."},
    {u"PassIncorrecta", u"La contraseña y su confirmación no coinciden."},
    {u"PassLarga", u"La contraseña no puede tener más de 10 caracteres."},
    {u"BorrarAdmin", u"El supervisor ADMIN no se puede eliminar."},
    {u"BorrarUsuario", u"¿Eliminar el supervisor "},
    {u"Atencion", u"Atención"},
};

// Toolbox page captions in page order; they are not looked up in the language file.
constexpr const char16_t *BandCaptions[4]{u"QuisMara", u"Parámetros", u"Informes", u"Visor remoto equipos"};

QString str(const char16_t *text) { return QString::fromUtf16(text); }

} // namespace

TFrmSupervisores::TFrmSupervisores(DbConnection &connection, int language, QWidget *parent)
    : QDialog(parent), m_store{connection}
{
    setObjectName(QStringLiteral("FrmSupervisores"));
    setWindowTitle(QStringLiteral("Nivel de acceso"));
    setModal(true);
    // Indexed by the values of Picture, so each enum value selects its icon.
    m_pictures[int(Picture::Denied)] = MarkPictures::denied();
    m_pictures[int(Picture::Granted)] = MarkPictures::granted();
    m_pictures[int(Picture::Operator)] = MarkPictures::person();
    buildLayout();
    setFixedSize(DialogWidth, DialogHeight);

    // Must exist before fillLists and the header text, since both read through languageText.
    m_language = new WindowLanguage(this, QStringLiteral("FrmSupervisores"));
    m_language->setLanguage(language);
    fillLists();
    m_header->setText(languageText(QStringLiteral("JvHeaderPanel"), QStringLiteral("Seleccione un supervisor")));

    // Selecting another operator reloads the edits and marks from the store.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TFrmSupervisores::JvTreeViewChange);
    connect(m_linkNew, &QLabel::linkActivated, this, &TFrmSupervisores::ToolAddClick);
    connect(m_toolAdd, &QToolButton::clicked, this, &TFrmSupervisores::ToolAddClick);
    connect(m_toolMod, &QToolButton::clicked, this, &TFrmSupervisores::ToolModClick);
    connect(m_toolSave, &QToolButton::clicked, this, &TFrmSupervisores::ToolSaveClick);
    connect(m_toolCancel, &QToolButton::clicked, this, &TFrmSupervisores::ToolCancelClick);
    connect(m_toolTrash, &QToolButton::clicked, this, &TFrmSupervisores::ToolTrashClick);
    connect(m_btnAll, &QPushButton::clicked, this, &TFrmSupervisores::BtnAllClick);
    connect(m_btnNone, &QPushButton::clicked, this, &TFrmSupervisores::BtnNoneClick);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // Starts in Browsing, with the edits and the select-all/none buttons disabled.
    setEditing(false);
    // An empty selection name makes the first operator the current one.
    cargar_operadores(QString());
}

void TFrmSupervisores::buildLayout()
{
    // Each tool button shows only its icon, and its text doubles as the tooltip.
    auto toolButton = [this](const char *name, const QString &text, QStyle::StandardPixmap picture) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(text);
        button->setToolTip(text);
        button->setIcon(style()->standardIcon(picture));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        return button;
    };
    m_toolAdd = toolButton("ToolAdd", QStringLiteral("Nuevo operador"), QStyle::SP_FileDialogNewFolder);
    m_toolMod = toolButton("ToolMod", QStringLiteral("Modificar operador"), QStyle::SP_FileDialogDetailedView);
    m_toolSave = toolButton("ToolSave", QStringLiteral("Guardar cambios"), QStyle::SP_DialogSaveButton);
    m_toolCancel = toolButton("ToolCancel", QStringLiteral("Cancelar cambios"), QStyle::SP_DialogCancelButton);
    m_toolTrash = toolButton("ToolTrash", QStringLiteral("Eliminar operador"), QStyle::SP_TrashIcon);
    auto *tools = new QHBoxLayout;
    for (QToolButton *button : {m_toolAdd, m_toolMod, m_toolSave, m_toolCancel, m_toolTrash})
        tools->addWidget(button);
    tools->addStretch();

    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("JvHeaderPanel"));
    m_header->setStyleSheet(QStringLiteral(
        "QLabel { color: white; font-weight: bold; padding: 4px;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2f5f9a, stop:1 #9db8d9); }"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("JvTreeView"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Stays hidden until cargar_operadores fills it; JvTreeViewChange ignores changes while the
    // tree is explicitly hidden.
    m_tree->setVisible(false);
    m_linkNew = new QLabel(QStringLiteral("<a href=\"new\">Crear un nuevo supervisor</a>"), this);
    m_linkNew->setObjectName(QStringLiteral("JvLabel11"));
    auto *left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(m_header);
    left->addWidget(m_tree, 1);
    left->addSpacing(4);
    left->addWidget(m_linkNew);

    auto edit = [this](const char *name, bool password) {
        auto *line = new QLineEdit(this);
        line->setObjectName(QString::fromLatin1(name));
        if (password)
            line->setEchoMode(QLineEdit::Password);
        return line;
    };
    m_editLogin = edit("EditLogin", false);
    m_editPass = edit("EditPass", true);
    m_editPass1 = edit("EditPass_1", true);
    auto *fields = new QGridLayout;
    const std::pair<const char *, QString> labels[]{{"Label1", QStringLiteral("Nombre:")},
                                                    {"Label2", QStringLiteral("Password:")},
                                                    {"Label3", QStringLiteral("Confirmar Password:")}};
    QLineEdit *edits[]{m_editLogin, m_editPass, m_editPass1};
    for (int row = 0; row < 3; ++row) {
        auto *label = new QLabel(labels[row].second, this);
        label->setObjectName(QString::fromLatin1(labels[row].first));
        label->setBuddy(edits[row]);
        fields->addWidget(label, row, 0);
        fields->addWidget(edits[row], row, 1);
    }

    m_bands = new QToolBox(this);
    m_bands->setObjectName(QStringLiteral("JvScrollMax"));
    const char *listNames[4]{"ListView", "ListView1", "ListView2", "ListView3"};
    // Only the first page gets the select-all/none buttons, because only its list holds several
    // permissions.
    for (int band = 0; band < 4; ++band) {
        auto *page = new QWidget;
        page->setObjectName(u"JvScrollMaxBand" + QString::number(band + 1));
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(2, 2, 2, 2);
        m_lists[band] = new QListWidget(page);
        m_lists[band]->setObjectName(QString::fromLatin1(listNames[band]));
        m_lists[band]->setSelectionMode(QAbstractItemView::NoSelection);
        m_lists[band]->setFocusPolicy(Qt::StrongFocus);
        pageLayout->addWidget(m_lists[band]);
        if (band == 0) {
            m_btnAll = new QPushButton(QStringLiteral("Seleccionar todos"), page);
            m_btnAll->setObjectName(QStringLiteral("BtnAll"));
            m_btnNone = new QPushButton(QStringLiteral("Deseleccionar todos"), page);
            m_btnNone->setObjectName(QStringLiteral("BtnNone"));
            auto *buttons = new QHBoxLayout;
            buttons->addWidget(m_btnAll);
            buttons->addWidget(m_btnNone);
            buttons->addStretch();
            pageLayout->addLayout(buttons);
        }
        m_bands->addItem(page, str(BandCaptions[band]));
    }
    m_bands->setCurrentIndex(3);

    auto *right = new QVBoxLayout;
    right->addLayout(fields);
    right->addWidget(m_bands, 1);

    m_btnClose = new QPushButton(QStringLiteral("Salir"), this);
    m_btnClose->setObjectName(QStringLiteral("BtnClose"));
    m_btnClose->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_btnClose);

    auto *body = new QHBoxLayout;
    // Splits the width 2:3 between the operator tree and the edit/permission side.
    body->addLayout(left, 2);
    body->addLayout(right, 3);
    auto *main = new QVBoxLayout(this);
    main->addLayout(tools);
    main->addLayout(body, 1);
    main->addLayout(bottom);
}

QString TFrmSupervisores::languageText(const QString &key, const QString &builtin) const
{
    // Uses the language file's string only when its Strings section has the key; otherwise it
    // returns the given built-in text.
    return m_language->file().contains(LanguageFile::Section::Strings, key) ? m_language->text(key) : builtin;
}

QString TFrmSupervisores::text(const QString &key) const
{
    // Keys with a built-in text fall back to it; any other key is read from the language file
    // directly.
    for (const BuiltinText &builtin : BuiltinTexts) {
        if (key == QStringView(builtin.key))
            return languageText(key, str(builtin.text));
    }
    return m_language->text(key);
}

void TFrmSupervisores::message(MessageBoxes::Icon icon, const QString &key)
{
    MessageBoxes::show(this, icon, text(QStringLiteral("Atencion")), text(key));
}

void TFrmSupervisores::fillLists()
{
    // Items are created in permission order, so permissions 0–4 land on rows 0–4 of the first list
    // and each later one lands on row 0 of its own list, as rowOf expects.
    for (int permission = 0; permission < OperatorStore::PermissionCount; ++permission) {
        const ItemCaption &caption = ItemCaptions[permission];
        auto *item = new QListWidgetItem(languageText(str(caption.key), str(caption.builtin)), listOf(permission));
        item->setFlags(Qt::ItemIsEnabled);
    }
    // All permissions are shown as granted until an operator is loaded.
    std::array<bool, OperatorStore::PermissionCount> all;
    all.fill(true);
    showMarks(all);
}

QListWidget *TFrmSupervisores::listOf(int permission) const
{
    // Example: permission 3 gives m_lists[0] at row 3, and permission 6 gives m_lists[6 - 5 + 1] =
    // m_lists[2] at row 0.
    return permission < FirstListItems ? m_lists[0] : m_lists[permission - FirstListItems + 1];
}

int TFrmSupervisores::rowOf(int permission) const
{
    return permission < FirstListItems ? permission : 0;
}

void TFrmSupervisores::showMarks(const std::array<bool, OperatorStore::PermissionCount> &granted)
{
    for (int permission = 0; permission < OperatorStore::PermissionCount; ++permission) {
        QListWidgetItem *item = listOf(permission)->item(rowOf(permission));
        // Removing the checkable flag and clearing CheckStateRole to an invalid QVariant makes
        // shownPermissions read the UserRole flag instead.
        item->setFlags(Qt::ItemIsEnabled);
        item->setData(Qt::CheckStateRole, QVariant());
        item->setIcon(m_pictures[int(granted[size_t(permission)] ? Picture::Granted : Picture::Denied)]);
        item->setData(Qt::UserRole, granted[size_t(permission)]);
    }
}

void TFrmSupervisores::showCheckBoxes(const std::array<bool, OperatorStore::PermissionCount> &checked)
{
    for (int permission = 0; permission < OperatorStore::PermissionCount; ++permission) {
        QListWidgetItem *item = listOf(permission)->item(rowOf(permission));
        item->setIcon(QIcon());
        // Once the check state is set, CheckStateRole is valid, so shownPermissions reads the
        // boxes rather than the stored UserRole flag.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(checked[size_t(permission)] ? Qt::Checked : Qt::Unchecked);
    }
}

std::array<bool, OperatorStore::PermissionCount> TFrmSupervisores::shownPermissions() const
{
    std::array<bool, OperatorStore::PermissionCount> shown{};
    for (int permission = 0; permission < OperatorStore::PermissionCount; ++permission) {
        const QListWidgetItem *item = listOf(permission)->item(rowOf(permission));
        const QVariant check = item->data(Qt::CheckStateRole);
        // An invalid check state means the item shows marks, so its granted flag comes from
        // UserRole.
        shown[size_t(permission)] = check.isValid() ? item->checkState() == Qt::Checked : item->data(Qt::UserRole).toBool();
    }
    return shown;
}

void TFrmSupervisores::mostrar_permisos(const OperatorStore::Operator &op)
{
    showMarks(op.permissions);
}

void TFrmSupervisores::setEditEnabled(QLineEdit *edit, bool enabled)
{
    edit->setEnabled(enabled);
    // Disabled edits take the button-face colour, enabled ones the window colour.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, this->palette().color(enabled ? QPalette::Base : QPalette::Button));
    edit->setPalette(palette);
}

// Leaving editing disables the edits and select-all/none buttons. Entering it only disables the
// trash button; ToolAddClick and ToolModClick enable the edits each needs, and JvTreeViewChange
// enables the trash button again.
void TFrmSupervisores::setEditing(bool editing)
{
    m_toolAdd->setEnabled(!editing);
    m_toolMod->setEnabled(!editing);
    m_tree->setEnabled(!editing);
    m_linkNew->setEnabled(!editing);
    m_toolSave->setEnabled(editing);
    m_toolCancel->setEnabled(editing);
    if (editing) {
        m_toolTrash->setEnabled(false);
    } else {
        for (QLineEdit *edit : {m_editLogin, m_editPass, m_editPass1})
            setEditEnabled(edit, false);
        m_btnAll->setEnabled(false);
        m_btnNone->setEnabled(false);
    }
}

bool TFrmSupervisores::selectedIsAdmin() const
{
    const QTreeWidgetItem *node = m_tree->currentItem();
    // ADMIN is recognised only by comparing the node's text with PermissionRule::adminName().
    return node && node->text(0) == PermissionRule::adminName();
}

void TFrmSupervisores::cargar_operadores(const QString &select)
{
    QList<OperatorStore::Entry> entries;
    try {
        entries = m_store.list();
    } catch (const DbError &error) {
        qCWarning(lcMaintenance) << "operators not read:" << error.message();
        MessageBoxes::show(this, MessageBoxes::Icon::Error, text(QStringLiteral("Atencion")),
                           error.message());
        return;
    }
    // Blocks currentItemChanged while rebuilding, so the selected operator is loaded once, by the
    // explicit call at the end.
    const QSignalBlocker blocker(m_tree);
    m_tree->clear();
    QTreeWidgetItem *chosen{nullptr};
    for (const OperatorStore::Entry &entry : entries) {
        auto *node = new QTreeWidgetItem(m_tree, {entry.name});
        node->setData(0, Qt::UserRole, entry.id);
        node->setIcon(0, m_pictures[int(Picture::Operator)]);
        // The first operator whose name matches exactly is selected.
        if (!chosen && !select.isEmpty() && entry.name == select)
            chosen = node;
    }
    // Falls back to the first operator; with no operators this is null and JvTreeViewChange
    // returns at once.
    if (!chosen)
        chosen = m_tree->topLevelItem(0);
    m_tree->setVisible(true);
    m_tree->setCurrentItem(chosen);
    JvTreeViewChange();
}

void TFrmSupervisores::JvTreeViewChange()
{
    const QTreeWidgetItem *node = m_tree->currentItem();
    // Returns only while the tree is explicitly hidden, that is, before the first
    // cargar_operadores.
    if (!m_tree->isVisible() && !m_tree->isVisibleTo(this))
        return;
    if (!node)
        return;
    std::optional<OperatorStore::Operator> op;
    try {
        op = m_store.byId(node->data(0, Qt::UserRole).toInt());
    } catch (const DbError &error) {
        qCWarning(lcMaintenance) << "operator not read:" << error.message();
        MessageBoxes::show(this, MessageBoxes::Icon::Error, text(QStringLiteral("Atencion")),
                           error.message());
        return;
    }
    // If the ID is no longer found, the edits keep the previous operator's text.
    if (op) {
        m_editLogin->setText(op->name);
        m_editPass->setText(op->password);
        m_editPass1->setText(op->password);
    }
    // An enabled Save button means editing, so the check boxes being edited are left alone.
    if (m_toolSave->isEnabled())
        return;
    // ADMIN always shows every permission as granted, whatever its stored row holds, and can't be
    // trashed.
    if (node->text(0) != PermissionRule::adminName()) {
        m_toolTrash->setEnabled(true);
        if (op)
            mostrar_permisos(*op);
    } else {
        m_toolTrash->setEnabled(false);
        std::array<bool, OperatorStore::PermissionCount> all;
        all.fill(true);
        showMarks(all);
    }
}

void TFrmSupervisores::enterEditing(State state)
{
    m_state = state;
    setEditing(true);
}

void TFrmSupervisores::ToolAddClick()
{
    if (m_state != State::Browsing)
        return;
    for (QLineEdit *edit : {m_editLogin, m_editPass, m_editPass1}) {
        edit->clear();
        setEditEnabled(edit, true);
    }
    enterEditing(State::Creating);
    m_editLogin->setFocus();
    // A new operator starts with every check box cleared.
    showCheckBoxes({});
    m_btnAll->setEnabled(true);
    m_btnNone->setEnabled(true);
    m_creating = true;
}

void TFrmSupervisores::ToolModClick()
{
    if (m_state != State::Browsing || !m_tree->currentItem())
        return;
    m_creating = false;
    // The login edit stays disabled, so the name can't change; save() takes an enabled login edit
    // to mean creation.
    setEditEnabled(m_editPass, true);
    setEditEnabled(m_editPass1, true);
    // ADMIN keeps its all-granted marks, and the select-all/none buttons stay disabled, because
    // save() grants it everything anyway.
    if (!selectedIsAdmin()) {
        showCheckBoxes(shownPermissions());
        m_btnAll->setEnabled(true);
        m_btnNone->setEnabled(true);
    }
    enterEditing(State::Modifying);
    m_editPass->setFocus();
}

void TFrmSupervisores::BtnAllClick()
{
    // Affects only the five permissions of the first list; the three other lists keep their
    // states.
    for (int row = 0; row < FirstListItems; ++row)
        m_lists[0]->item(row)->setCheckState(Qt::Checked);
}

void TFrmSupervisores::BtnNoneClick()
{
    for (int row = 0; row < FirstListItems; ++row)
        m_lists[0]->item(row)->setCheckState(Qt::Unchecked);
}

void TFrmSupervisores::ToolSaveClick()
{
    try {
        // nameExists, insert or update may throw; backToBrowsing runs only after a successful
        // write, so the dialog stays in its editing state.
        save();
    } catch (const DbError &error) {
        // The database refused: the dialog stays as it was, nothing written.
        qCWarning(lcMaintenance) << "operator not saved:" << error.message();
        MessageBoxes::show(this, MessageBoxes::Icon::Error, text(QStringLiteral("Atencion")),
                           error.message());
    }
}

void TFrmSupervisores::save()
{
    if (m_state == State::Browsing)
        return;
    const QString name = m_editLogin->text();
    if (name.isEmpty()) {
        message(MessageBoxes::Icon::Information, QStringLiteral("NombreUsuario"));
        m_editLogin->setFocus();
        return;
    }
    // Only ToolAddClick enables the login edit, so this tells creation from modification.
    const bool creating = m_editLogin->isEnabled();
    // Length and uniqueness are checked only on creation, since a modification can't change the
    // name.
    if (creating && name.size() > OperatorStore::NameLength) {
        message(MessageBoxes::Icon::Warning, QStringLiteral("NombreLargo"));
        m_editLogin->setFocus();
        return;
    }
    if (creating && m_store.nameExists(name)) {
        message(MessageBoxes::Icon::Warning, QStringLiteral("NombreExistente"));
        m_editLogin->setFocus();
        return;
    }
    if (m_editPass->text() != m_editPass1->text()) {
        message(MessageBoxes::Icon::Warning, QStringLiteral("PassIncorrecta"));
        m_editPass1->setFocus();
        return;
    }
    // PasswordLength bounds the typed password for both creation and modification.
    if (m_editPass->text().size() > OperatorStore::PasswordLength) {
        // Refused rather than cut, so that the stored password is the one typed.
        message(MessageBoxes::Icon::Warning, QStringLiteral("PassLarga"));
        m_editPass->setFocus();
        return;
    }

    OperatorStore::Operator op;
    op.name = name;
    op.password = m_editPass->text();
    // Only a modification of the operator named ADMIN gets every permission forced on.
    const bool admin = !creating && name == PermissionRule::adminName();
    if (admin)
        op.permissions.fill(true);   // ADMIN keeps every permission, the console's access first
    else
        op.permissions = shownPermissions();
    if (creating)
        m_store.insert(op);
    else
        m_store.update(op);

    // Leaving editing first disables Save, so the JvTreeViewChange below shows the stored marks
    // instead of stopping early.
    backToBrowsing();
    // A new operator needs the tree rebuilt and selected by name; a modified one is re-read in
    // place.
    if (creating)
        cargar_operadores(name);
    else
        JvTreeViewChange();
}

void TFrmSupervisores::backToBrowsing()
{
    m_state = State::Browsing;
    m_creating = false;
    setEditing(false);
    // Turns the current check states into marks, so what was ticked stays visible until the
    // operator is re-read.
    showMarks(shownPermissions());
}

void TFrmSupervisores::ToolCancelClick()
{
    if (m_state == State::Browsing)
        return;
    backToBrowsing();
    // Shows the selected operator's stored name, password and marks again.
    JvTreeViewChange();
}

void TFrmSupervisores::ToolTrashClick()
{
    if (m_state != State::Browsing || !m_tree->currentItem())
        return;
    // The operator name is taken from the tree node, not from the login edit.
    const QString name = m_tree->currentItem()->text(0);
    if (name == PermissionRule::adminName()) {
        message(MessageBoxes::Icon::Warning, QStringLiteral("BorrarAdmin"));
        return;
    }
    const QString question = text(QStringLiteral("BorrarUsuario")) + name + u" ?";
    if (MessageBoxes::ask(this, text(QStringLiteral("Atencion")), question)
        != MessageBoxes::Answer::Yes)
        return;
    try {
        // The row is removed by name, not by the ID held in the node.
        m_store.remove(name);
    } catch (const DbError &error) {
        qCWarning(lcMaintenance) << "operator not deleted:" << error.message();
        MessageBoxes::show(this, MessageBoxes::Icon::Error, text(QStringLiteral("Atencion")),
                           error.message());
        return;
    }
    // After a deletion the first operator is selected.
    cargar_operadores(QString());
}

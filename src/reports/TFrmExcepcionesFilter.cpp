/*
 * Edits, for one filter kind, the value lists of three categories together with each category's
 * on/off switch and include/exclude mode, keeping every change in memory until OK. prepare reads
 * the settings, the values available in the date range and the current entries of each category
 * through FilterStore, then fills the category tree and selects its first item. Selecting a
 * category copies its mode and switch into the controls with their signals blocked, and refills
 * the value box from m_avail and the entry list from m_filter. Add and delete move values between
 * these two lists of the current category. OK hands the settings and all three entry lists to one
 * FilterStore call before accepting.
 */
#include "TFrmExcepcionesFilter.h"

#include "db/TDatos.h"
#include "lang/WindowLanguage.h"
#include "ui/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <QScopeGuard>

#include <algorithm>

namespace {

// Case-insensitive and stable: strings equal but for case, such as "b" and "B", keep the order
// they had.
void sortNoCase(QStringList &list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

// Built-in Spanish texts of the dialog's messages.
QString builtIn(const QString &key)
{
    // Built once on first use and shared by every dialog.
    static const QHash<QString, QString> texts{
        {QStringLiteral("Atencion"), QStringLiteral("Atención")},
        {QStringLiteral("anadir"), QStringLiteral("Se añadirán todos los elementos a la lista.")},
        {QStringLiteral("confirmar"), QStringLiteral("¿Desea continuar?")},
        {QStringLiteral("elemento"), QStringLiteral("El elemento ya está en la lista.")},
        {QStringLiteral("eliminar"), QStringLiteral("Se quitará de la lista: ")},
        {QStringLiteral("eliminare"), QStringLiteral("Se quitarán de la lista los elementos seleccionados.")},
        {QStringLiteral("eliminart"), QStringLiteral("Se quitarán todos los elementos de la lista.")},
        {QStringLiteral("sobreescribir"), QStringLiteral("No se añadirá de nuevo.")},
        {QStringLiteral("explore"), QStringLiteral("Elementos")},
        {QStringLiteral("fusuarios"), QStringLiteral("Usuarios")},
        {QStringLiteral("fequipos"), QStringLiteral("Equipos")},
    };
    // A key with no text here comes back as itself, so a missing text shows its key.
    return texts.value(key, key);
}

} // namespace

TFrmExcepcionesFilter::TFrmExcepcionesFilter(TDatos &datos, QWidget *parent)
    : QDialog(parent)
    , m_datos{datos}
{
    setObjectName(QStringLiteral("FrmExcepcionesFilter"));
    setWindowTitle(QStringLiteral("Filtro de resultados"));
    buildLayout();
    setFixedSize(667, 485);
    m_language = new WindowLanguage(this, QStringLiteral("FrmExcepcionesFilter"));
    // The language follows the parent's WindowLanguage when the parent has one; otherwise language
    // 1 is set.
    if (const WindowLanguage *main = parent ? WindowLanguage::of(parent) : nullptr)
        m_language->setLanguage(main->language());
    else
        m_language->setLanguage(1);
}

// A key found in the Strings section of the language file wins; otherwise the built-in Spanish
// text is used, or the key itself.
QString TFrmExcepcionesFilter::text(const char *key) const
{
    const QString k = QLatin1String(key);
    if (m_language && m_language->file().contains(LanguageFile::Section::Strings, k))
        return m_language->text(k);
    return builtIn(k);
}

void TFrmExcepcionesFilter::buildLayout()
{
    // Grid: category tree in column 0 over rows 0 to 3, the type row and value box on the right,
    // the entry list under them, the button column in column 2, and OK/Cancel in row 4 across all
    // three columns.
    auto *root = new QGridLayout(this);
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderLabel(QStringLiteral("Seleccione una opción"));
    TreeView->setRootIsDecorated(false);
    TreeView->setFixedWidth(190);
    root->addWidget(TreeView, 0, 0, 4, 1);

    auto *typeRow = new QHBoxLayout;
    auto *typeLabel = new QLabel(QStringLiteral("Tipo de filtro :"), this);
    typeLabel->setObjectName(QStringLiteral("lbl_tipo"));
    cmb_options = new QComboBox(this);
    cmb_options->setObjectName(QStringLiteral("cmb_options"));
    cmb_options->addItems({QStringLiteral("Excluir del informe"), QStringLiteral("Incluir en el informe")});
    chk_activate = new QCheckBox(QStringLiteral("Activar filtro"), this);
    chk_activate->setObjectName(QStringLiteral("chk_activate"));
    typeRow->addWidget(typeLabel);
    typeRow->addWidget(cmb_options, 1);
    typeRow->addWidget(chk_activate);
    root->addLayout(typeRow, 0, 1, 1, 2);

    cmb_aux_TabReport = new QComboBox(this);
    cmb_aux_TabReport->setObjectName(QStringLiteral("cmb_aux_TabReport"));
    // Editable so the user can type into it; NoInsert keeps typed text from becoming an item,
    // which BtnAddClick relies on.
    cmb_aux_TabReport->setEditable(true);
    cmb_aux_TabReport->setInsertPolicy(QComboBox::NoInsert);
    root->addWidget(cmb_aux_TabReport, 1, 1);

    PTListView = new QTreeWidget(this);
    PTListView->setObjectName(QStringLiteral("PTListView"));
    PTListView->setRootIsDecorated(false);
    PTListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    PTListView->setColumnCount(1);
    // Lets eventFilter turn the Delete key into a delete request.
    PTListView->installEventFilter(this);
    root->addWidget(PTListView, 2, 1, 2, 1);

    auto *buttons = new QVBoxLayout;
    const auto button = [this, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    BtnAdd = button("BtnAdd", QStringLiteral("Añadir"));
    BtnAdd_All = button("BtnAdd_All", QStringLiteral("Añadir todos"));
    BtnDel = button("BtnDel", QStringLiteral("Quitar"));
    BtnDel_All = button("BtnDel_All", QStringLiteral("Quitar todos"));
    buttons->addStretch(1);
    root->addLayout(buttons, 1, 2, 3, 1);
    // Add stays off until the user activates a value in the box.
    BtnAdd->setEnabled(false);

    auto *okRow = new QHBoxLayout;
    okRow->addStretch(1);
    BtnOK = new QPushButton(QStringLiteral("&Aceptar"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    okRow->addWidget(BtnOK);
    okRow->addWidget(BtnCancel);
    root->addLayout(okRow, 4, 0, 1, 3);
    root->setColumnStretch(1, 1);
    root->setRowStretch(2, 1);

    connect(TreeView, &QTreeWidget::currentItemChanged, this, &TFrmExcepcionesFilter::TreeViewChange);
    connect(chk_activate, &QCheckBox::toggled, this, &TFrmExcepcionesFilter::chk_activateClick);
    connect(cmb_options, &QComboBox::currentIndexChanged, this, &TFrmExcepcionesFilter::cmb_optionsChange);
    // activated is emitted only for a choice made by the user, so the programmatic resets in
    // refillValueBox and BtnAddClick never enable Add.
    connect(cmb_aux_TabReport, &QComboBox::activated, this, &TFrmExcepcionesFilter::cmb_aux_TabReport_Change);
    connect(BtnAdd, &QPushButton::clicked, this, &TFrmExcepcionesFilter::BtnAddClick);
    connect(BtnAdd_All, &QPushButton::clicked, this, &TFrmExcepcionesFilter::BtnAdd_AllClick);
    connect(BtnDel, &QPushButton::clicked, this, &TFrmExcepcionesFilter::BtnDelClick);
    connect(BtnDel_All, &QPushButton::clicked, this, &TFrmExcepcionesFilter::BtnDel_AllClick);
    connect(PTListView, &QTreeWidget::itemSelectionChanged, this, &TFrmExcepcionesFilter::PTListViewChange);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmExcepcionesFilter::BtnOKClick);
    // Cancel stores nothing; the in-memory edits stay until the next prepare reads them again.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmExcepcionesFilter::prepare(int kind, const QString &familyName, const QString &listTitle, QDate first,
                                    QDate last)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor even when a FilterStore call throws.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    FilterStore store(m_datos.ADOConnection);
    m_settings = store.readSettings(kind);
    m_kind = kind;
    // Three categories, in the order of the tree items below: 0 the family, 1 users, 2 computers.
    for (int c = 0; c < 3; ++c) {
        m_avail[std::size_t(c)] = store.available(kind, c, first, last);
        m_filter[std::size_t(c)] = store.entries(kind, c);
    }
    {
        // Blocked so clearing and refilling the tree does not call TreeViewChange on a half-built
        // tree.
        const QSignalBlocker block(TreeView);
        TreeView->clear();
        new QTreeWidgetItem(TreeView, {familyName});
        new QTreeWidgetItem(TreeView, {text("fusuarios")});
        new QTreeWidgetItem(TreeView, {text("fequipos")});
    }
    PTListView->setHeaderLabels({listTitle});
    cmb_aux_TabReport->setVisible(true);
    // This may already emit currentItemChanged; the explicit call below refreshes the controls
    // even when it does not.
    TreeView->setCurrentItem(TreeView->topLevelItem(0));
    m_category = -1;
    TreeViewChange();
    // refillValueBox leaves no value chosen, so Add starts disabled.
    BtnAdd->setEnabled(false);
}

void TFrmExcepcionesFilter::openFor(int kind, const QString &familyName, const QString &listTitle, QDate first,
                                    QDate last)
{
    // exec blocks until the dialog closes; storing happens only in BtnOKClick.
    prepare(kind, familyName, listTitle, first, last);
    exec();
}

void TFrmExcepcionesFilter::TreeViewChange()
{
    const QTreeWidgetItem *item = TreeView->currentItem();
    // No current item, or an item not at top level (index -1), falls back to category 0.
    m_category = item ? TreeView->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)) : 0;
    if (m_category < 0)
        m_category = 0;
    {
        const QSignalBlocker b1(cmb_options);
        const QSignalBlocker b2(chk_activate);
        const int mode = m_settings.type[std::size_t(m_category)];
        // A stored mode other than 0 or 1 shows no selection; with signals blocked this leaves
        // m_settings unchanged.
        cmb_options->setCurrentIndex(mode == 0 || mode == 1 ? mode : -1);
        chk_activate->setChecked(m_settings.activate[std::size_t(m_category)]);
    }
    refillValueBox();
    refillEntries();
}

void TFrmExcepcionesFilter::chk_activateClick()
{
    // Changes only the in-memory settings of the current category.
    m_settings.activate[std::size_t(m_category)] = chk_activate->isChecked();
}

void TFrmExcepcionesFilter::cmb_optionsChange()
{
    // Index -1, shown for an unknown mode, is not written back, so the stored mode is kept.
    if (cmb_options->currentIndex() >= 0)
        m_settings.type[std::size_t(m_category)] = cmb_options->currentIndex();
}

void TFrmExcepcionesFilter::cmb_aux_TabReport_Change()
{
    BtnAdd->setEnabled(true);
}

void TFrmExcepcionesFilter::refillValueBox()
{
    const QSignalBlocker block(cmb_aux_TabReport);
    // Leaves no item chosen and empty text, so each Add needs a fresh pick.
    cmb_aux_TabReport->clear();
    cmb_aux_TabReport->addItems(m_avail[std::size_t(m_category)]);
    cmb_aux_TabReport->setCurrentIndex(-1);
    cmb_aux_TabReport->setEditText(QString());
}

void TFrmExcepcionesFilter::refillEntries()
{
    // Sorts a copy for display; the order of m_filter itself is left as it is, for example after
    // Add All.
    QStringList shown = m_filter[std::size_t(m_category)];
    sortNoCase(shown);
    PTListView->clear();
    for (const QString &value : std::as_const(shown))
        new QTreeWidgetItem(PTListView, {value});
    // Rebuilding the list drops any selection, so Quitar is disabled until something is selected
    // again.
    BtnDel->setEnabled(false);
    BtnDel_All->setEnabled(!shown.isEmpty());
}

void TFrmExcepcionesFilter::BtnAddClick()
{
    // Only a value the box offers, chosen there: text typed over it is not an entry.
    const int index = cmb_aux_TabReport->currentIndex();
    if (m_category < 0 || index < 0)
        return;
    const QString value = cmb_aux_TabReport->itemText(index);
    // Text typed after the choice changes currentText: choosing "abc" and then typing "abx" adds
    // nothing.
    if (cmb_aux_TabReport->currentText() != value || !m_avail[std::size_t(m_category)].contains(value))
        return;
    for (int i = 0; i < PTListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = PTListView->topLevelItem(i);
        // Comparison ignores case: with "admin" in the list, adding "Admin" selects the listed
        // item, shows the message and moves nothing.
        if (item->text(0).compare(value, Qt::CaseInsensitive) == 0) {
            PTListView->setCurrentItem(item);
            MessageBoxes::show(this, MessageBoxes::Icon::Information, text("Atencion"),
                               text("elemento") + QStringLiteral("\n\n") + text("sobreescribir"));
            cmb_aux_TabReport->setFocus();
            return;
        }
    }
    // The value moves from the available list to the entries; removeItem(index) keeps the box
    // matching m_avail.
    QStringList &avail = m_avail[std::size_t(m_category)];
    avail.removeOne(value);
    {
        const QSignalBlocker block(cmb_aux_TabReport);
        cmb_aux_TabReport->removeItem(index);
        cmb_aux_TabReport->setCurrentIndex(-1);
        cmb_aux_TabReport->setEditText(QString());
    }
    QStringList &entries = m_filter[std::size_t(m_category)];
    entries << value;
    sortNoCase(entries);
    refillEntries();
    BtnDel_All->setEnabled(true);
}

void TFrmExcepcionesFilter::BtnAdd_AllClick()
{
    // Confirmation is asked only when the list already has entries; with an empty list every value
    // is added at once.
    if (PTListView->topLevelItemCount() > 0
        && MessageBoxes::ask(this, text("Atencion"), text("anadir") + QStringLiteral("\n\n") + text("confirmar"))
               != MessageBoxes::Answer::Yes) {
        cmb_aux_TabReport->setFocus();
        return;
    }
    if (m_category < 0)
        return;
    QStringList &avail = m_avail[std::size_t(m_category)];
    QStringList &entries = m_filter[std::size_t(m_category)];
    while (!avail.isEmpty())
        entries << avail.takeLast();
    refillValueBox();
    refillEntries();
    BtnDel_All->setEnabled(true);
}

void TFrmExcepcionesFilter::BtnDelClick()
{
    const QList<QTreeWidgetItem *> selected = PTListView->selectedItems();
    if (m_category < 0 || selected.isEmpty())
        return;
    // One selected value is named in the question; several are described as the selected items.
    const QString question = selected.size() == 1
        ? QString(text("eliminar") + selected.first()->text(0) + QStringLiteral("\n\n") + text("confirmar"))
        : QString(text("eliminare") + QStringLiteral("\n\n") + text("confirmar"));
    if (MessageBoxes::ask(this, text("Atencion"), question) != MessageBoxes::Answer::Yes)
        return;
    QStringList &avail = m_avail[std::size_t(m_category)];
    QStringList &entries = m_filter[std::size_t(m_category)];
    // Walks backward so deleting an item does not shift the indexes still to visit.
    for (int i = PTListView->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *item = PTListView->topLevelItem(i);
        if (!item->isSelected())
            continue;
        const QString value = item->text(0);
        avail << value;
        sortNoCase(avail);
        delete item;
        // removeOne removes only the first matching entry.
        entries.removeOne(value);
    }
    // Only the value box is rebuilt; the list already lost its items through delete.
    refillValueBox();
    BtnDel->setEnabled(false);
}

void TFrmExcepcionesFilter::BtnDel_AllClick()
{
    if (m_category < 0)
        return;
    if (MessageBoxes::ask(this, text("Atencion"), text("eliminart") + QStringLiteral("\n\n") + text("confirmar"))
        != MessageBoxes::Answer::Yes)
        return;
    QStringList &avail = m_avail[std::size_t(m_category)];
    // The shown items hold the same values as the category's entries, which are cleared next.
    for (int i = PTListView->topLevelItemCount() - 1; i >= 0; --i)
        avail << PTListView->topLevelItem(i)->text(0);
    sortNoCase(avail);
    m_filter[std::size_t(m_category)].clear();
    PTListView->clear();
    refillValueBox();
    BtnDel->setEnabled(false);
    BtnDel_All->setEnabled(false);
}

void TFrmExcepcionesFilter::PTListViewChange()
{
    BtnDel->setEnabled(!PTListView->selectedItems().isEmpty());
}

bool TFrmExcepcionesFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Only on release of Delete while Quitar is enabled, that is with a selection; the event still
    // goes on to the base filter.
    if (watched == PTListView && event->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete && BtnDel->isEnabled())
        BtnDelClick();
    return QDialog::eventFilter(watched, event);
}

void TFrmExcepcionesFilter::save()
{
    // One call stores the kind's settings and all three entry lists together.
    FilterStore(m_datos.ADOConnection).save(m_kind, m_settings, m_filter);
}

void TFrmExcepcionesFilter::BtnOKClick()
{
    // A failed save leaves the dialog open with its lists, and the database as it was.
    save();
    accept();
}

/*
 * Edits one catalogue language's name and flag. preset() fills the combo box with the built-in
 * flags, an "otros" item and any custom flag, and selects one of them. The caller then runs the
 * dialog and, after acceptance, reads name(), flag() and picturePath(). Choosing "otros" asks for
 * a picture file and appends it as a further item. OK checks the name against the taken names and
 * turns the selection into a flag number, registering a newly chosen picture in the shared
 * FlagPictures.
 */
#include "TFrmnLanguages.h"

#include "FlagPictures.h"
#include "LanguageCatalogue.h"
#include "lang/WindowLanguage.h"
#include "ui/MessageBoxes.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Built-in flags fill items 0 to BuiltinFlagCount - 1, so "otros" always sits right after them,
// and picture-file items follow it.
constexpr int OtherIndex{LanguageCatalogue::BuiltinFlagCount};
// Item data roles of picture-file items: the file path and the flag number, which is 0 for a file
// picked during this opening.
constexpr int PathRole{Qt::UserRole + 1};
constexpr int FlagRole{Qt::UserRole + 2};

} // namespace

TFrmnLanguages::TFrmnLanguages(FlagPictures *flags, QWidget *parent)
    : QDialog(parent), m_flags{flags}
{
    setObjectName(QStringLiteral("FrmnLanguages"));
    setWindowTitle(QStringLiteral("Añadir o modificar nombre"));

    auto *form = new QFormLayout;
    m_editNombre = new QLineEdit(this);
    m_editNombre->setObjectName(QStringLiteral("EditNombre"));
    auto *lblNombre = new QLabel(QStringLiteral("Nombre"), this);
    lblNombre->setObjectName(QStringLiteral("lblNombre"));
    lblNombre->setBuddy(m_editNombre);
    form->addRow(lblNombre, m_editNombre);

    m_flagIco = new QComboBox(this);
    m_flagIco->setObjectName(QStringLiteral("PTFlagIco"));
    m_flagIco->setMaxVisibleItems(20);
    m_flagIco->setMinimumContentsLength(24);
    auto *lblIcono = new QLabel(QStringLiteral("Icono"), this);
    lblIcono->setObjectName(QStringLiteral("lblIcono"));
    lblIcono->setBuddy(m_flagIco);
    form->addRow(lblIcono, m_flagIco);

    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QStringLiteral("&Aceptar"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setDefault(true);
    auto *cancel = buttons->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(ok, &QPushButton::clicked, this, &TFrmnLanguages::BtnOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    m_language = new WindowLanguage(this, QStringLiteral("FrmnLanguages"));
    // activated fires only on a user choice, so the setCurrentIndex calls in preset() and
    // addFileEntry() never open the file dialog.
    connect(m_flagIco, &QComboBox::activated, this, &TFrmnLanguages::PTFlagIcoChange);
}

QString TFrmnLanguages::name() const
{
    return m_editNombre->text().trimmed();
}

void TFrmnLanguages::preset(const QString &name, int flag, const QString &picturePath)
{
    m_flagIco->clear();
    const QStringList &names = m_flags->builtinNames();
    for (int i = 0; i < LanguageCatalogue::BuiltinFlagCount; ++i)
        m_flagIco->addItem(m_flags->icon(i), i < names.size() ? names.at(i) : QString::number(i), i);
    m_flagIco->addItem(m_language->text(QStringLiteral("otros")), -1);
    // A flag above the built-ins is a custom picture and is shown as a file item; any other flag
    // selects its built-in item, with a negative flag clamped to item 0.
    if (flag > LanguageCatalogue::LastBuiltinFlag)
        addFileEntry(picturePath, flag);
    else
        m_flagIco->setCurrentIndex(std::max(flag, 0));
    // Remembered so that cancelling the file dialog can return to the selection the dialog opened
    // with.
    m_presetIndex = m_flagIco->currentIndex();
    m_editNombre->setText(name);
    m_editNombre->selectAll();
    m_editNombre->setFocus();
}

void TFrmnLanguages::addFileEntry(const QString &path, int flag)
{
    // A known flag number takes its picture from FlagPictures; a fresh file (flag 0) is loaded
    // from disk.
    const QIcon icon = flag > 0 ? m_flags->icon(flag) : FlagPictures::loadFile(path);
    m_flagIco->addItem(icon, QFileInfo(path).completeBaseName(), flag);
    m_flagIco->setItemData(m_flagIco->count() - 1, path, PathRole);
    m_flagIco->setItemData(m_flagIco->count() - 1, flag, FlagRole);
    // Each call appends a new item, so choosing several files leaves all of them in the list.
    m_flagIco->setCurrentIndex(m_flagIco->count() - 1);
}

void TFrmnLanguages::PTFlagIcoChange(int index)
{
    if (index != OtherIndex)
        return;
    QString path;
    if (m_fileChooser) {
        path = m_fileChooser();
    } else {
        const QStringList filters{QStringLiteral("All (*.bmp *.ico *.png *.svg)"), QStringLiteral("Bitmaps (*.bmp)"),
                                  QStringLiteral("Icons (*.ico)"), QStringLiteral("PNG (*.png)"),
                                  QStringLiteral("SVG (*.svg)")};
        path = QFileDialog::getOpenFileName(this, m_language->text(QStringLiteral("otros")), QString(),
                                            filters.join(QStringLiteral(";;")));
    }
    // An empty path means the file dialog was cancelled; the previous selection is restored
    // instead of leaving "otros" selected.
    if (path.isEmpty()) {
        m_flagIco->setCurrentIndex(m_presetIndex);
        return;
    }
    addFileEntry(QFileInfo(path).absoluteFilePath(), 0);
}

void TFrmnLanguages::BtnOKClick()
{
    const QString caption = m_language->text(QStringLiteral("Atencion"));
    if (name().isEmpty()) {
        MessageBoxes::show(this, MessageBoxes::Icon::Warning, caption, m_language->text(QStringLiteral("nonombre")));
        m_editNombre->setFocus();
        return;
    }
    for (const QString &taken : m_takenNames) {
        // Compared without case, so "English" is refused when "english" is taken.
        if (taken.compare(name(), Qt::CaseInsensitive) == 0) {
            MessageBoxes::show(this, MessageBoxes::Icon::Warning, caption, m_language->text(QStringLiteral("nombredup")));
            m_editNombre->setFocus();
            return;
        }
    }
    const int index = m_flagIco->currentIndex();
    if (index < OtherIndex) {
        // The combo box index equals the built-in flag number; -1 (nothing selected) becomes 0.
        m_flag = std::max(index, 0);
        m_picturePath.clear();
    } else if (index == OtherIndex) {
        // "otros" without a file chosen: keep what the language had.
        m_flag = 0;
        m_picturePath.clear();
    } else {
        m_picturePath = m_flagIco->itemData(index, PathRole).toString();
        m_flag = m_flagIco->itemData(index, FlagRole).toInt();
        // A file item whose flag is not yet a custom number was picked during this opening, so its
        // icon is registered and the number FlagPictures returns is stored.
        if (m_flag <= LanguageCatalogue::LastBuiltinFlag)
            m_flag = m_flags->addCustom(m_flagIco->itemIcon(index));
    }
    accept();
}

/*
 * Edits a working copy of the language catalogue, refilling the list from m_entries after every
 * change. Adding and renaming go through one shared name dialog, removal only takes the last
 * entry, and m_changed records whether anything was edited. Only OK writes: it calls
 * LanguageCatalogue::save with the stored paths and failure hook and, on success, emits
 * catalogueSaved. Cancel throws the copy away.
 */
#include "TFrmLanguages.h"

#include "FlagPictures.h"
#include "LanguagesLog.h"
#include "TFrmnLanguages.h"
#include "config/ProgramFolder.h"
#include "config/ProgramSettings.h"
#include "lang/WindowLanguage.h"
#include "ui/MessageBoxes.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TFrmLanguages::TFrmLanguages(FlagPictures *flags, QWidget *parent)
    : QDialog(parent), m_flags{flags}
{
    setObjectName(QStringLiteral("FrmLanguages"));
    setWindowTitle(QStringLiteral("Lenguajes disponibles"));
    // The paths default to the program's settings file and the folder of its language files;
    // setPaths can replace them.
    m_configPath = ProgramSettings().path();
    m_languageDir = QFileInfo(ProgramFolder::languageFile(QStringLiteral("x"))).absolutePath();

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("PTListView"));
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({QStringLiteral("Nombre Idioma")});
    m_list->setRootIsDecorated(false);
    m_list->setIconSize(QSize(FlagPictures::Size, FlagPictures::Size));
    // A double-click on a row acts the same as Modify.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &TFrmLanguages::BtnModClick);

    auto *side = new QVBoxLayout;
    auto makeButton = [this, side](const char *name, const QString &text) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        side->addWidget(button);
        return button;
    };
    connect(makeButton("BtnAdd", QStringLiteral("&Añadir")), &QPushButton::clicked, this, &TFrmLanguages::BtnAddClick);
    connect(makeButton("BtnMod", QStringLiteral("&Modificar")), &QPushButton::clicked, this, &TFrmLanguages::BtnModClick);
    connect(makeButton("BtnDel", QStringLiteral("&Borrar")), &QPushButton::clicked, this, &TFrmLanguages::BtnDelClick);
    side->addStretch();
    auto *ok = makeButton("BtnOK", QStringLiteral("&Aceptar"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TFrmLanguages::BtnOKClick);
    connect(makeButton("BtnCancel", QStringLiteral("&Cancelar")), &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(side);
    resize(420, 300);

    m_language = new WindowLanguage(this, QStringLiteral("FrmLanguages"));
    // One name dialog serves both Add and Modify; its texts follow this window's language changes
    // through the connection below.
    m_nameDialog = new TFrmnLanguages(flags, this);
    connect(m_language, &WindowLanguage::languageChanged, m_nameDialog->language(), &WindowLanguage::setLanguage);
}

void TFrmLanguages::setPaths(const QString &configPath, const QString &languageDir)
{
    m_configPath = configPath;
    m_languageDir = languageDir;
}

// Loading entries clears m_changed, so OK without further edits saves nothing; activeLanguage
// counts from 1, so row activeLanguage - 1 is selected.
void TFrmLanguages::setEntries(const QList<LanguageCatalogue::Entry> &entries, int activeLanguage)
{
    m_entries = entries;
    m_activeLanguage = activeLanguage;
    m_changed = false;
    fillList(activeLanguage - 1);
}

void TFrmLanguages::fillList(int select)
{
    m_list->clear();
    for (const auto &entry : m_entries) {
        auto *item = new QTreeWidgetItem(m_list, {entry.name});
        item->setIcon(0, m_flags->icon(entry.flag));
        // The tooltip shows a custom flag's picture path and is empty for built-in flags.
        item->setToolTip(0, entry.picturePath);
    }
    // A row out of range, such as -1 or any row of an empty list, leaves nothing selected.
    if (select >= 0 && select < m_list->topLevelItemCount())
        m_list->setCurrentItem(m_list->topLevelItem(select));
}

int TFrmLanguages::selectedPosition() const
{
    return m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1;
}

// Leaves out the name at position so that a renamed entry may keep its own name; -1 leaves out
// none.
QStringList TFrmLanguages::namesExcept(int position) const
{
    QStringList names;
    for (int i = 0; i < m_entries.size(); ++i)
        if (i != position)
            names.append(m_entries.at(i).name);
    return names;
}

void TFrmLanguages::BtnAddClick()
{
    m_nameDialog->language()->setLanguage(m_language->language());
    // A new entry starts with the localized default name, the last built-in flag and no picture.
    m_nameDialog->preset(m_language->text(QStringLiteral("nuevo_lenguaje")), LanguageCatalogue::LastBuiltinFlag, {});
    m_nameDialog->setTakenNames(namesExcept(-1));
    if (m_nameDialog->exec() != QDialog::Accepted)
        return;
    // New languages are only ever appended, so the positions of the existing ones stay unchanged.
    m_entries.append({m_nameDialog->name(), m_nameDialog->flag(), m_nameDialog->picturePath()});
    m_changed = true;
    fillList(int(m_entries.size()) - 1);
}

void TFrmLanguages::BtnModClick()
{
    const int position = selectedPosition();
    if (position < 0)
        return;
    const auto &entry = m_entries.at(position);
    m_nameDialog->language()->setLanguage(m_language->language());
    m_nameDialog->preset(entry.name, entry.flag, entry.picturePath);
    m_nameDialog->setTakenNames(namesExcept(position));
    if (m_nameDialog->exec() != QDialog::Accepted)
        return;
    // The entry is replaced at the same position, so its number stays the same.
    m_entries[position] = {m_nameDialog->name(), m_nameDialog->flag(), m_nameDialog->picturePath()};
    m_changed = true;
    fillList(position);
}

void TFrmLanguages::BtnDelClick()
{
    // Texts are positional in every language file, so only the last language can go.
    const QString caption = m_language->text(QStringLiteral("str_2"));
    // Refuses when only one language is left, or when the last one is the active one: with three
    // entries and active language 3, nothing is removed.
    if (m_entries.size() <= 1) {
        MessageBoxes::show(this, MessageBoxes::Icon::Warning, caption, m_language->text(QStringLiteral("NoBorrarUnico")));
        return;
    }
    if (m_entries.size() == m_activeLanguage) {
        MessageBoxes::show(this, MessageBoxes::Icon::Warning, caption, m_language->text(QStringLiteral("NoBorrarActivo")));
        return;
    }
    // The question ends with the name of the language about to be removed.
    const QString text = m_language->text(QStringLiteral("str_1")) + QStringLiteral("\n\n") + m_entries.constLast().name;
    if (MessageBoxes::ask(this, caption, text) != MessageBoxes::Answer::Yes)
        return;
    m_entries.removeLast();
    m_changed = true;
    fillList(int(m_entries.size()) - 1);
}

void TFrmLanguages::BtnOKClick()
{
    // Without edits, OK just closes and emits nothing.
    if (m_changed) {
        const auto result = LanguageCatalogue::save(m_configPath, m_languageDir, m_entries, m_hook);
        // On failure the dialog stays open with the edits kept, so the user can retry or cancel;
        // the message names the failed file and the error.
        if (!result.ok()) {
            qCWarning(lcLanguages) << "catalogue not saved:" << result.failedFile << result.error;
            MessageBoxes::show(this, MessageBoxes::Icon::Error, m_language->text(QStringLiteral("str_2")),
                               m_language->text(QStringLiteral("ErrorGuardar")) + QStringLiteral("\n\n") + result.failedFile
                                   + QStringLiteral(": ") + result.error);
            return;
        }
        m_changed = false;
        // The signal carries the saved entries and the selected row, or -1 when none is selected.
        Q_EMIT catalogueSaved(m_entries, selectedPosition());
    }
    accept();
}

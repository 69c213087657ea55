/*
 * The general options dialog with a single page, the language page. That page has a combo of the
 * catalogue's languages with their flags, a button to the catalogue editor, and a list of the kept
 * windows' language files to open in an editor. loadCatalogue must succeed first: it reads the
 * catalogue and flag pictures once and builds the TFrmLanguages editor. prepare is called before
 * each showing, and OK stores the chosen position from 1 under Language in config.ini and emits
 * languageChosen. A saved catalogue refreshes the combo and the texts of every window this dialog
 * owns.
 */
#include "TFrmOpciones.h"

#include "LanguagesLog.h"
#include "TFrmLanguages.h"
#include "TFrmnLanguages.h"
#include "config/IniFile.h"
#include "config/ProgramFolder.h"
#include "config/ProgramSettings.h"
#include "lang/WindowLanguage.h"
#include "ui/MessageBoxes.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Item data role for each combo entry's picture path; it follows Qt::UserRole, where addItem
// stores the flag number.
constexpr int PathRole{Qt::UserRole + 1};

} // namespace

TFrmOpciones::TFrmOpciones(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmOpciones"));
    setWindowTitle(QStringLiteral("Parámetros generales"));
    // Default paths are the settings file, the folder of the language files, flags.ini and the
    // flags folder; setPaths can replace them before loadCatalogue runs.
    setPaths(ProgramSettings().path(), QFileInfo(ProgramFolder::languageFile(QStringLiteral("x"))).absolutePath(),
             ProgramFolder::file(QStringLiteral("flags.ini")), ProgramFolder::file(QStringLiteral("flags")));
    // Opening a file goes through m_fileOpener, which starts as openInEditor.
    m_fileOpener = &TFrmOpciones::openInEditor;

    // Left: header over the page tree.
    m_header = new QLabel(QStringLiteral("Seleccione una página"), this);
    m_header->setObjectName(QStringLiteral("JvHeaderPanel"));
    m_header->setStyleSheet(QStringLiteral("QLabel { background: palette(dark); color: palette(bright-text);"
                                           " font-weight: bold; padding: 6px; }"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("JvTreeView"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setFixedWidth(170);
    auto *left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(m_header);
    left->addWidget(m_tree, 1);

    // Right: the language page.
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    // The stacked pages are in the same order as the tree's top-level nodes, and JvTreeViewChange
    // depends on that.
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("TIdioma"));
    m_pages->addWidget(page);
    auto *group = new QGroupBox(QStringLiteral("Idioma"), page);
    group->setObjectName(QStringLiteral("GroupBoxIdioma"));
    m_idioma = new QComboBox(group);
    m_idioma->setObjectName(QStringLiteral("PTIdioma"));
    m_idioma->setIconSize(QSize(FlagPictures::Size, FlagPictures::Size));
    m_idioma->setMinimumContentsLength(18);
    auto *btnLanguages = new QPushButton(QStringLiteral("Avanzado..."), group);
    btnLanguages->setObjectName(QStringLiteral("BtnLanguages"));
    auto *explain = new QLabel(
        QStringLiteral("Puede editar el fichero de idiomas correspondiente a cada una de las ventanas que se muestra abajo."),
        group);
    explain->setObjectName(QStringLiteral("LabelEditar"));
    explain->setWordWrap(true);
    m_files = new QTreeWidget(group);
    m_files->setObjectName(QStringLiteral("PTSL"));
    m_files->setHeaderLabels({QStringLiteral("Nombre"), QStringLiteral("Módulo")});
    m_files->setRootIsDecorated(false);
    m_files->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *btnEdit = new QPushButton(QStringLiteral("Editar fichero"), group);
    btnEdit->setObjectName(QStringLiteral("BtnEdit"));

    auto *languageRow = new QHBoxLayout;
    languageRow->addWidget(m_idioma, 1);
    languageRow->addWidget(btnLanguages);
    auto *editRow = new QHBoxLayout;
    editRow->addStretch();
    editRow->addWidget(btnEdit);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(languageRow);
    groupLayout->addSpacing(8);
    groupLayout->addWidget(explain);
    groupLayout->addWidget(m_files, 1);
    groupLayout->addLayout(editRow);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(group);

    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QStringLiteral("&Aceptar"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto *cancel = buttons->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancelar"));

    auto *body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(m_pages, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
    resize(660, 540);

    // One row per kept window, named after it with .sil; relabel fills the second column with each
    // window's localized module name.
    for (const QString &form : LanguageCatalogue::keptFormNames())
        new QTreeWidgetItem(m_files, {form + QStringLiteral(".sil"), QString()});

    m_language = new WindowLanguage(this, QStringLiteral("FrmOpciones"));
    connect(m_language, &WindowLanguage::languageChanged, this, &TFrmOpciones::relabel);
    relabel();
    m_files->resizeColumnToContents(0);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TFrmOpciones::JvTreeViewChange);
    connect(btnLanguages, &QPushButton::clicked, this, &TFrmOpciones::BtnLanguagesClick);
    connect(btnEdit, &QPushButton::clicked, this, &TFrmOpciones::BtnEditClick);
    connect(ok, &QPushButton::clicked, this, &TFrmOpciones::btnOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmOpciones::setPaths(const QString &configPath, const QString &languageDir, const QString &flagsIni,
                            const QString &flagsDir)
{
    m_configPath = configPath;
    m_languageDir = languageDir;
    m_flagsIni = flagsIni;
    m_flagsDir = flagsDir;
    // An editor that already exists gets the new paths as well; otherwise loadCatalogue passes
    // them on when it builds one.
    if (m_languages)
        m_languages->setPaths(configPath, languageDir);
}

void TFrmOpciones::relabel()
{
    m_header->setText(m_language->text(QStringLiteral("JvHeaderPanel")));
    if (QTreeWidgetItem *node = m_tree->topLevelItem(0))
        node->setText(0, m_language->text(QStringLiteral("TIdioma")));
    for (int i = 0; i < m_files->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_files->topLevelItem(i);
        // The module text is looked up by the file name without its four-character ending, so a
        // row named FrmOpciones.sil uses the key FrmOpciones.
        row->setText(1, m_language->text(row->text(0).chopped(4)));
    }
}

bool TFrmOpciones::loadCatalogue(QString *error)
{
    // After one success, later calls return true at once, so the catalogue, flags and editor are
    // built only once per dialog; a failed load builds nothing and can be tried again.
    if (m_catalogueLoaded)
        return true;
    const auto catalogue = LanguageCatalogue::load(m_configPath);
    if (!catalogue.ok()) {
        qCWarning(lcLanguages) << catalogue.error;
        if (error)
            *error = catalogue.error;
        return false;
    }
    // Built-in flags come from flags.ini; each entry numbered above the last built-in flag gets
    // its picture file, or a blank flag when it has no path.
    m_flags.loadBuiltins(m_flagsIni, m_flagsDir);
    for (const auto &entry : catalogue.entries)
        if (entry.flag > LanguageCatalogue::LastBuiltinFlag)
            m_flags.setCustom(entry.flag, entry.picturePath.isEmpty() ? FlagPictures::blankFlag()
                                                                      : FlagPictures::loadFile(entry.picturePath));
    m_entries = catalogue.entries;
    if (m_entries.isEmpty()) {
        // No catalogue yet (a new installation): the languages of the language files, so that
        // there is something to choose and the editor starts from the files' real languages.
        m_entries = LanguageCatalogue::fromLanguageNames(m_language->languageNames(),
                                                         LanguageCatalogue::readFlagNames(m_flagsIni));
        qCInfo(lcLanguages) << "no language catalogue in" << m_configPath << "- taking the language files' languages";
    }

    // The editor uses m_flags by address, so its icons include the custom flags loaded above; it
    // starts in this dialog's language and follows its changes.
    m_languages = new TFrmLanguages(&m_flags, this);
    m_languages->setPaths(m_configPath, m_languageDir);
    m_languages->language()->setLanguage(m_language->language());
    connect(m_language, &WindowLanguage::languageChanged, m_languages->language(), &WindowLanguage::setLanguage);
    connect(m_languages, &TFrmLanguages::catalogueSaved, this, &TFrmOpciones::onCatalogueSaved);
    // The first language is selected for now; prepare selects the active one later.
    fillLanguageBox(0);
    m_catalogueLoaded = true;
    return true;
}

void TFrmOpciones::fillLanguageBox(int select)
{
    m_idioma->clear();
    for (const auto &entry : m_entries) {
        m_idioma->addItem(m_flags.icon(entry.flag), entry.name, entry.flag);
        m_idioma->setItemData(m_idioma->count() - 1, entry.picturePath, PathRole);
    }
    // The index is clamped into the list: active language 5 with three entries selects the third,
    // 0 or less selects the first, and with no entries the clamp gives 0.
    m_idioma->setCurrentIndex(std::clamp(select, 0, std::max(int(m_entries.size()) - 1, 0)));
}

void TFrmOpciones::prepare(const QString &caption, int activeLanguage)
{
    m_pages->setCurrentIndex(0);
    if (!caption.isEmpty())
        setWindowTitle(caption);
    m_tree->clear();
    // The tree is rebuilt each time with a single node for the language page; selecting it shows
    // page 0.
    auto *node = new QTreeWidgetItem(m_tree, {m_language->text(QStringLiteral("TIdioma"))});
    node->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    m_tree->setCurrentItem(node);
    fillLanguageBox(activeLanguage - 1);
    FormShow();
}

void TFrmOpciones::FormShow()
{
    m_header->setText(m_language->text(QStringLiteral("JvHeaderPanel")));
}

void TFrmOpciones::JvTreeViewChange()
{
    // A node's row picks the page with the same index; no current item, or a row with no page,
    // leaves the page unchanged.
    const int position = m_tree->currentItem() ? m_tree->indexOfTopLevelItem(m_tree->currentItem()) : -1;
    if (position >= 0 && position < m_pages->count())
        m_pages->setCurrentIndex(position);
}

void TFrmOpciones::BtnLanguagesClick()
{
    // Does nothing until loadCatalogue has built the editor.
    if (!m_languages)
        return;
    // The editor gets a fresh copy of the entries; this dialog's display language is passed as the
    // active language, the one the editor refuses to remove.
    m_languages->setEntries(m_entries, m_language->language());
    m_languages->exec();
}

void TFrmOpciones::onCatalogueSaved(const QList<LanguageCatalogue::Entry> &entries, int selectedPosition)
{
    Q_UNUSED(selectedPosition)
    const int keep = m_idioma->currentIndex();
    // The combo keeps its row across the refill; a row past the new end, after the last entry was
    // removed, is clamped onto the new last one.
    m_entries = entries;
    fillLanguageBox(keep);
    // The files now name other languages: every open window of ours re-reads its own.
    m_language->reload();
    // After this dialog's own texts, the editor's and its name dialog's are reloaded; relabel then
    // renews the labels set in code.
    m_languages->language()->reload();
    m_languages->nameDialog()->language()->reload();
    relabel();
    Q_EMIT catalogueChanged();
}

// Tries the desktop's handler for the file first. Failing that, it runs $VISUAL, or else $EDITOR,
// inside a detached terminal started with -e, so the dialog is not blocked. Returns false when no
// editor is set or the terminal cannot be started.
bool TFrmOpciones::openInEditor(const QString &path)
{
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return true;
    QString editor = qEnvironmentVariable("VISUAL");
    if (editor.isEmpty())
        editor = qEnvironmentVariable("EDITOR");
    if (editor.isEmpty()) {
        qCWarning(lcLanguages) << "no program to edit" << path << "(no desktop handler, no $VISUAL or $EDITOR)";
        return false;
    }
    // splitCommand lets the variable carry arguments: a value of two words becomes the program and
    // one argument, with the file's path appended last.
    QStringList command = QProcess::splitCommand(editor);
    command.append(path);
    const bool started = QProcess::startDetached(QStringLiteral("x-terminal-emulator"),
                                                 QStringList{QStringLiteral("-e")} + command);
    if (!started)
        qCWarning(lcLanguages) << "cannot start a terminal with" << command;
    return started;
}

void TFrmOpciones::BtnEditClick()
{
    QTreeWidgetItem *row = m_files->currentItem();
    if (!row)
        return;
    // The file is found regardless of letter case from the row's name without .sil; if the opener
    // returns false, a warning names the path.
    const QString path = LanguageCatalogue::languageFilePath(m_languageDir, row->text(0).chopped(4));
    if (!m_fileOpener(path))
        MessageBoxes::show(this, MessageBoxes::Icon::Warning, m_language->text(QStringLiteral("Atencion")),
                           m_language->text(QStringLiteral("SinEditor")) + QStringLiteral("\n\n") + path);
}

void TFrmOpciones::btnOKClick()
{
    // The stored number is the combo position plus one; an empty combo gives 0, which just closes
    // the dialog without writing anything.
    const int chosen = m_idioma->currentIndex() + 1;
    if (chosen < 1) {
        accept();
        return;
    }
    // A write failure raising IniWriteError is shown and keeps the dialog open; the language is
    // not switched and no signal is sent.
    try {
        IniFile(m_configPath).writeInteger(QStringLiteral("Language"), QStringLiteral("Language"), chosen);
    } catch (const IniWriteError &e) {
        qCWarning(lcLanguages) << "cannot store the language in" << m_configPath << e.what();
        MessageBoxes::show(this, MessageBoxes::Icon::Error, m_language->text(QStringLiteral("Atencion")),
                           m_language->text(QStringLiteral("ErrorGuardar")) + QStringLiteral("\n\n")
                               + QString::fromLocal8Bit(e.what()));
        return;
    }
    // Only once the value is stored does this dialog switch its own texts and notify the console.
    m_language->setLanguage(chosen);
    Q_EMIT languageChosen(chosen);
    accept();
}

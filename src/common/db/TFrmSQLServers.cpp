/*
 * A modal dialog that browses for database servers and lets the user pick one from a tree whose
 * single root row holds the servers found. Showing the dialog starts a single-shot timer, and its
 * timeout clears the tree, adds the root, narrows the browser's options by m_kind and starts the
 * browser. The browser's finished signal fills the root's children and sets the timer's "tag"
 * property to 1, which isLoaded() reads. Selection changes enable OK only after loading, and only
 * while a child row is current. Visible texts come from a WindowLanguage, with English built-ins
 * when the file lacks a key.
 */
#include "TFrmSQLServers.h"

#include "config/ProgramFolder.h"
#include "lang/WindowLanguage.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int IconSize{16};

// A picture of the program folder's icon/ folder, or the style's stand-in when it is missing.
// The same pixmap for the selected state, so a chosen server keeps its picture.
QIcon loadPicture(const QString &fileName, QStyle::StandardPixmap standIn, const QStyle *style)
{
    const QString path = ProgramFolder::file(QStringLiteral("icon/") + fileName);
    QPixmap pixmap;
    // The exists check comes before load, so a file that is absent and a file QPixmap cannot
    // decode both fall back to the style icon, rendered at 16 by 16 to match the tree's icon size.
    if (!QFile::exists(path) || !pixmap.load(path))
        pixmap = style->standardIcon(standIn).pixmap(IconSize, IconSize);
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Selected);
    return icon;
}

} // namespace

TFrmSQLServers::TFrmSQLServers(int language, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSQLServers"));
    setWindowTitle(QStringLiteral("Browse for SQL Servers"));
    setModal(true);
    // Must run before the connects below, because they dereference m_tree, m_btnOK and
    // m_btnCancel, which buildLayout creates.
    buildLayout();

    // The enum value is the array index: Engine is slot 0 and Server is slot 1 of the two-slot
    // m_pictures.
    m_pictures[int(Picture::Engine)] = loadPicture(QStringLiteral("sqlservers-engine.png"), QStyle::SP_DriveHDIcon, style());
    m_pictures[int(Picture::Server)] = loadPicture(QStringLiteral("sqlservers-server.png"), QStyle::SP_ComputerIcon, style());

    m_timerLoad = new QTimer(this);
    m_timerLoad->setObjectName(QStringLiteral("TimerLoad"));
    m_timerLoad->setSingleShot(true);
    m_timerLoad->setInterval(LoadDelayMs);
    // Tag 0 means the tree is not filled yet. ListLoaded sets 1 and TimerLoadTimer resets it to 0
    // for each browse.
    m_timerLoad->setProperty("tag", 0);
    connect(m_timerLoad, &QTimer::timeout, this, &TFrmSQLServers::TimerLoadTimer);

    m_browser = new SqlServerBrowser(this);
    connect(m_browser, &SqlServerBrowser::finished, this, &TFrmSQLServers::ListLoaded);

    // Both signals go to the same slot, whose parameters are dropped; it only re-reads the current
    // item.
    connect(m_tree, &QTreeWidget::itemClicked, this, &TFrmSQLServers::JvTreeViewClick);
    // The keyboard moves the selection as well as the mouse does.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TFrmSQLServers::JvTreeViewClick);
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Created after buildLayout so that setLanguage finds the widgets by the object names given
    // there; those names are the keys the language file uses.
    m_language = new WindowLanguage(this, QStringLiteral("FrmSQLServers"));
    m_language->setLanguage(language);
}

void TFrmSQLServers::buildLayout()
{
    m_pageControl = new QTabWidget(this);
    m_pageControl->setObjectName(QStringLiteral("PageControl1"));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    m_pageControl->addTab(page, QStringLiteral("Available Servers"));

    m_label = new QLabel(QStringLiteral("Select the server name to connect to:"), page);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_tree = new QTreeWidget(page);
    m_tree->setObjectName(QStringLiteral("JvTreeView"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setIconSize(QSize(IconSize, IconSize));
    m_label->setBuddy(m_tree);

    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(m_label);
    pageLayout->addWidget(m_tree, 1);

    m_btnOK = new QPushButton(QStringLiteral("OK"), this);
    m_btnOK->setObjectName(QStringLiteral("BtnOK"));
    // OK stays disabled until JvTreeViewClick sees a server row selected after loading.
    m_btnOK->setEnabled(false);
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("BtnCancel"));
    m_btnHelp = new QPushButton(QStringLiteral("Help"), this);
    m_btnHelp->setObjectName(QStringLiteral("BtnHelp"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(m_btnHelp);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pageControl, 1);
    layout->addLayout(buttons);
    resize(360, 400);
}

void TFrmSQLServers::setBrowserOptions(const SqlServerBrowser::Options &options)
{
    m_browser->setOptions(options);
}

bool TFrmSQLServers::isLoaded() const
{
    // The property holds 0 or 1, so any value other than 1 counts as not loaded.
    return m_timerLoad->property("tag").toInt() == 1;
}

bool TFrmSQLServers::serverSelected() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    // Only server rows have a parent. The root is top-level, so selecting it, or selecting
    // nothing, gives false.
    return item && item->parent();
}

QString TFrmSQLServers::selectedServer() const
{
    return serverSelected() ? m_tree->currentItem()->text(0) : QString();
}

QString TFrmSQLServers::languageText(const QString &key, const QString &builtin) const
{
    // Checks the Strings section itself rather than relying on WindowLanguage::text, which returns
    // the key for an absent entry; here the English built-in is used instead.
    return m_language->file().contains(LanguageFile::Section::Strings, key) ? m_language->text(key) : builtin;
}

void TFrmSQLServers::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Browsing starts once the dialog has been painted.
    m_timerLoad->start();
}

void TFrmSQLServers::TimerLoadTimer()
{
    m_timerLoad->stop();
    // While a browse is running, the timeout only stops the timer; that browse's ListLoaded fills
    // the tree as it stands.
    if (m_browser->isRunning())
        return;
    // Cleared before the tree is emptied, so that selection changes during browsing keep OK
    // disabled.
    m_timerLoad->setProperty("tag", 0);
    m_btnOK->setEnabled(false);
    m_tree->clear();
    auto *root = new QTreeWidgetItem(m_tree, {languageText(QStringLiteral("DatabaseEngine"), QStringLiteral("Database Engine"))});
    root->setIcon(0, m_pictures[int(Picture::Engine)]);
    setCursor(Qt::WaitCursor);
    SqlServerBrowser::Options options = m_browser->options();
    // A kind only switches off the other engine. For example, with SqlServer and both options
    // true, the result is sqlServer true and localPostgres false; Any leaves both unchanged. The
    // narrowed options are written back, so later browses start from them.
    options.sqlServer = options.sqlServer && m_kind != ServerKind::PostgreSQL;
    options.localPostgres = options.localPostgres && m_kind != ServerKind::SqlServer;
    m_browser->setOptions(options);
    m_browser->start();   // ListLoaded follows; the window keeps painting meanwhile
}

void TFrmSQLServers::ListLoaded(const QStringList &servers)
{
    // Restored first, so the wait cursor ends even when the tree has no root.
    unsetCursor();
    QTreeWidgetItem *root = m_tree->topLevelItem(0);
    // Without a root row the names are dropped and the tag stays 0, so OK cannot be enabled.
    if (!root)
        return;
    // An empty list leaves the root alone, but it is still expanded and the tag still becomes 1.
    for (const QString &name : servers) {
        auto *item = new QTreeWidgetItem(root, {name});
        item->setIcon(0, m_pictures[int(Picture::Server)]);
    }
    root->setExpanded(true);
    // Set after the rows exist, so isLoaded() never reports a half-filled tree.
    m_timerLoad->setProperty("tag", 1);
}

void TFrmSQLServers::JvTreeViewClick()
{
    // Ignores selection changes made while the tree is being cleared or filled.
    if (!isLoaded())
        return;
    m_btnOK->setEnabled(serverSelected());
}

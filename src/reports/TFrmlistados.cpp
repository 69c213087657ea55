/*
 * Runs the reports of ReportCatalog against the database and shows each on a grid page or a print
 * preview page, with export to CSV and PDF. After the first show a timer opens the login dialog,
 * and afterLogin opens the tables, selects the first report and arms automatic runs on selection.
 * RunReport chooses the order column and direction by caller, starts m_session, fills the visible
 * page, then lets the session read in slices; its rowsRead, finished and failed signals grow the
 * model and update the status bar. m_gridShown and m_previewShown record which run each page holds
 * and whether all its rows were read, and exports refuse an empty or partly read page and read a
 * running one to the end first. Before the filter dialog opens, the current statement is read out.
 */
#include "TFrmlistados.h"

#include "ReportCatalog.h"
#include "ReportCsv.h"
#include "ReportsLog.h"
#include "TFrmExcepcionesFilter.h"

#include "config/IniFile.h"
#include "config/ProgramFolder.h"
#include "config/ProgramSettings.h"
#include "db/DbError.h"
#include "db/TFrmAcceso.h"
#include "lang/WindowLanguage.h"
#include "ui/GuardedSlot.h"
#include "ui/MessageBoxes.h"
#include "ui/PalvorinApplication.h"

#ifdef PALVORIN_HAVE_REPORT_PREVIEW
#include "ReportGridData.h"
#include "ReportPreview.h"
#include "ReportPreviewWidget.h"
#endif

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Widths of the four status sections; 0 means the section takes the spare width.
constexpr int headerWidths[4] = {200, 150, 0, 75};

QIcon icon(const char *name)
{
    // Icons are looked up under icon/reports in the program folder.
    return QIcon(ProgramFolder::file(QStringLiteral("icon/reports/") + QLatin1String(name)));
}

// The wait cursor for the length of a scope.
struct WaitCursor
{
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// A handler connected so that a failure is logged and shown, never thrown through Qt.
template <typename Slot>
auto guarded(TFrmlistados *window, Slot slot)
{
    return guardedSlot(window, slot, lcReports, &PalvorinApplication::showError);
}

} // namespace

TFrmlistados::TFrmlistados(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Frmlistados"));
    setWindowTitle(QStringLiteral("Listados e informes"));
    resize(821, 619);
    setMinimumSize(625, 450);
    buildLayout();
    FormCreate();
    m_filterDialog = new TFrmExcepcionesFilter(m_datos, this);

    // A 500 ms delay before login; TimerLoadTimer stops it, so it fires once.
    TimerLoad.setInterval(500);
    connect(&TimerLoad, &QTimer::timeout, this, guarded(this, &TFrmlistados::TimerLoadTimer));
    connect(&m_session, &ReportSession::rowsRead, this, &TFrmlistados::rowsRead);
    connect(&m_session, &ReportSession::finished, this, &TFrmlistados::fetchDone);
    connect(&m_session, &ReportSession::failed, this, &TFrmlistados::fetchFailed);
}

TFrmlistados::~TFrmlistados()
{
    // Ends any running read before the window's members go away.
    m_session.abandon();
}

void TFrmlistados::buildLayout()
{
    // A fixed 265 px panel of controls on the left, and on the right a stack of the grid page and
    // the viewer page above a four-section status bar.
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);

    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("PanelLeft"));
    left->setFixedWidth(265);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    TreeView_TabReports = new QTreeWidget(left);
    TreeView_TabReports->setObjectName(QStringLiteral("TreeView_TabReports"));
    TreeView_TabReports->setHeaderHidden(true);
    TreeView_TabReports->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView_TabReports->setFixedHeight(300);
    leftLayout->addWidget(TreeView_TabReports);

    const auto button = [left](const char *name, const QString &text, const char *iconName) {
        auto *b = new QPushButton(icon(iconName), text, left);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    BtnExcepciones = button("BtnExcepciones", QStringLiteral("Filtrar informes"), "filter.png");
    BtnView = button("BtnView", QStringLiteral("Consultar"), "view.png");
    leftLayout->addWidget(BtnExcepciones);
    leftLayout->addWidget(BtnView);

    auto *formatRow = new QHBoxLayout;
    auto *formatLabel = new QLabel(QStringLiteral("Formato : "), left);
    formatLabel->setObjectName(QStringLiteral("lbl_Formato"));
    cmb_TabReport = new QComboBox(left);
    cmb_TabReport->setObjectName(QStringLiteral("cmb_TabReport"));
    // Index 1 selects the viewer page (cmb_TabReportChange) and a preview run (RunReport).
    cmb_TabReport->addItems({QStringLiteral("Pantalla"), QStringLiteral("Impresora")});
    formatRow->addWidget(formatLabel);
    formatRow->addWidget(cmb_TabReport, 1);
    leftLayout->addLayout(formatRow);

    auto *orderBox = new QGroupBox(QStringLiteral(" Ordenar por :"), left);
    orderBox->setObjectName(QStringLiteral("GroupOrden"));
    auto *orderLayout = new QHBoxLayout(orderBox);
    cmb_ord_TabReport = new QComboBox(orderBox);
    cmb_ord_TabReport->setObjectName(QStringLiteral("cmb_ord_TabReport"));
    cmb_ord_TabReport->addItems({QStringLiteral("Visitas"), QStringLiteral("Dominio")});
    cmb_ord_TabReport_1 = new QComboBox(orderBox);
    cmb_ord_TabReport_1->setObjectName(QStringLiteral("cmb_ord_TabReport_1"));
    // These texts are compared and searched as they are ("ASC" in markSortedColumn, findText in
    // RunReport), so they must stay untranslated.
    cmb_ord_TabReport_1->addItems({QStringLiteral("DESC"), QStringLiteral("ASC")});
    orderLayout->addWidget(cmb_ord_TabReport, 1);
    orderLayout->addWidget(cmb_ord_TabReport_1);
    leftLayout->addWidget(orderBox);

    auto *datesBox = new QGroupBox(QStringLiteral("Fechas"), left);
    datesBox->setObjectName(QStringLiteral("GroupFechas"));
    auto *datesLayout = new QGridLayout(datesBox);
    const QString shortFormat = QLocale().dateFormat(QLocale::ShortFormat);
    const auto dateEdit = [&](const char *name) {
        auto *edit = new QDateEdit(datesBox);
        edit->setObjectName(QLatin1String(name));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(shortFormat);
        return edit;
    };
    DateTime_1_TabReport = dateEdit("DateTime_1_TabReport");
    DateTime_2_TabReport = dateEdit("DateTime_2_TabReport");
    auto *fromLabel = new QLabel(QStringLiteral("Desde fecha :"), datesBox);
    fromLabel->setObjectName(QStringLiteral("lbl_Desde"));
    auto *toLabel = new QLabel(QStringLiteral("Hasta fecha :"), datesBox);
    toLabel->setObjectName(QStringLiteral("lbl_Hasta"));
    datesLayout->addWidget(fromLabel, 0, 0);
    datesLayout->addWidget(DateTime_1_TabReport, 0, 1);
    datesLayout->addWidget(toLabel, 1, 0);
    datesLayout->addWidget(DateTime_2_TabReport, 1, 1);
    leftLayout->addWidget(datesBox);

    auto *exportRow = new QHBoxLayout;
    BtnExportCsv = button("BtnExportCsv", QStringLiteral("CSV"), "csv.png");
    BtnExportPdf = button("BtnExportPdf", QStringLiteral("PDF"), "pdf.png");
    exportRow->addWidget(BtnExportCsv);
    exportRow->addWidget(BtnExportPdf);
    leftLayout->addLayout(exportRow);
    leftLayout->addStretch(1);
    root->addWidget(left);

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);
    Pages_right_TabReports = new QStackedWidget(right);
    Pages_right_TabReports->setObjectName(QStringLiteral("Pages_right_TabReports"));

    TabReports_TabListView = new QWidget(Pages_right_TabReports);
    TabReports_TabListView->setObjectName(QStringLiteral("TabReports_TabListView"));
    auto *gridLayout = new QVBoxLayout(TabReports_TabListView);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    lbl_TabReport_Title = new QLabel(TabReports_TabListView);
    lbl_TabReport_Title->setObjectName(QStringLiteral("lbl_TabReport_Title"));
    QFont bold = lbl_TabReport_Title->font();
    bold.setBold(true);
    lbl_TabReport_Title->setFont(bold);
    DBGrid_TabReports = new QTableView(TabReports_TabListView);
    DBGrid_TabReports->setObjectName(QStringLiteral("DBGrid_TabReports"));
    DBGrid_TabReports->setModel(&m_model);
    DBGrid_TabReports->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid_TabReports->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid_TabReports->setAlternatingRowColors(true);
    DBGrid_TabReports->setWordWrap(false);
    QPalette gridPalette = DBGrid_TabReports->palette();
    gridPalette.setColor(QPalette::AlternateBase, QColor(241, 241, 243));
    gridPalette.setColor(QPalette::Base, Qt::white);
    // The active highlight is used when the grid loses focus too, so the selected row stays
    // visible.
    gridPalette.setColor(QPalette::Inactive, QPalette::Highlight, gridPalette.color(QPalette::Active, QPalette::Highlight));
    gridPalette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         gridPalette.color(QPalette::Active, QPalette::HighlightedText));
    DBGrid_TabReports->setPalette(gridPalette);
    QHeaderView *rowsHeader = DBGrid_TabReports->verticalHeader();
    rowsHeader->setVisible(false);
    rowsHeader->setSectionResizeMode(QHeaderView::Fixed);
    rowsHeader->setMinimumSectionSize(17);
    rowsHeader->setDefaultSectionSize(17);
    QHeaderView *titles = DBGrid_TabReports->horizontalHeader();
    titles->setObjectName(QStringLiteral("DBGrid_TabReports_Titles"));
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setFixedHeight(19);
    titles->setStretchLastSection(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A header click runs the report again, ordered by that column.
    connect(titles, &QHeaderView::sectionClicked, this, guarded(this, &TFrmlistados::DBGrid_TabReportsTitleBtnClick));
    gridLayout->addWidget(lbl_TabReport_Title);
    gridLayout->addWidget(DBGrid_TabReports, 1);
    Pages_right_TabReports->addWidget(TabReports_TabListView);

    TabReports_TabViewer = new QWidget(Pages_right_TabReports);
    TabReports_TabViewer->setObjectName(QStringLiteral("TabReports_TabViewer"));
    auto *viewerLayout = new QVBoxLayout(TabReports_TabViewer);
    viewerLayout->setContentsMargins(0, 0, 0, 0);
#ifdef PALVORIN_HAVE_REPORT_PREVIEW
    m_preview = new ReportPreviewWidget(TabReports_TabViewer);
    m_preview->setObjectName(QStringLiteral("PreviewPage"));
    viewerLayout->addWidget(m_preview);
    m_hasPreview = true;
#else
    auto *none = new QLabel(QStringLiteral("Print preview is not part of this build."), TabReports_TabViewer);
    none->setAlignment(Qt::AlignCenter);
    viewerLayout->addWidget(none);
#endif
    Pages_right_TabReports->addWidget(TabReports_TabViewer);
    rightLayout->addWidget(Pages_right_TabReports, 1);

    Header_TabReports = new QWidget(right);
    Header_TabReports->setObjectName(QStringLiteral("Header_TabReports"));
    auto *headerLayout = new QHBoxLayout(Header_TabReports);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(2);
    // The progress bar goes right after section 0; range 0 to 0 makes it a busy indicator.
    for (int i = 0; i < 4; ++i) {
        m_section[i] = new QLabel(Header_TabReports);
        m_section[i]->setObjectName(QStringLiteral("Header_TabReports_Section%1").arg(i));
        m_section[i]->setFrameShape(QFrame::StyledPanel);
        m_section[i]->setFrameShadow(QFrame::Sunken);
        m_section[i]->setTextFormat(Qt::RichText);
        if (headerWidths[i] > 0)
            m_section[i]->setFixedWidth(headerWidths[i]);
        headerLayout->addWidget(m_section[i], headerWidths[i] > 0 ? 0 : 1);
        if (i == 0) {
            m_progress = new QProgressBar(Header_TabReports);
            m_progress->setObjectName(QStringLiteral("FetchProgress"));
            m_progress->setRange(0, 0);
            m_progress->setFixedWidth(60);
            m_progress->setMaximumHeight(14);
            m_progress->setTextVisible(false);
            m_progress->hide();
            headerLayout->addWidget(m_progress);
        }
    }
    rightLayout->addWidget(Header_TabReports);
    root->addWidget(right, 1);

    connect(BtnView, &QPushButton::clicked, this, guarded(this, &TFrmlistados::BtnViewClick));
    connect(BtnExcepciones, &QPushButton::clicked, this, guarded(this, &TFrmlistados::BtnExcepcionesClick));
    connect(BtnExportCsv, &QPushButton::clicked, this, guarded(this, &TFrmlistados::BtnExportCsvClick));
    connect(BtnExportPdf, &QPushButton::clicked, this, guarded(this, &TFrmlistados::BtnExportPdfClick));
    connect(TreeView_TabReports, &QTreeWidget::currentItemChanged, this, guarded(this, &TFrmlistados::TreeView_TabReportsChange));
    // A click only updates the buttons; currentItemChanged is what runs reports once armed.
    connect(TreeView_TabReports, &QTreeWidget::itemClicked, this, guarded(this, &TFrmlistados::TreeView_TabReportsClick));
    connect(cmb_TabReport, &QComboBox::currentIndexChanged, this, guarded(this, &TFrmlistados::cmb_TabReportChange));
}

void TFrmlistados::FormCreate()
{
    m_language = new WindowLanguage(this, QStringLiteral("Frmlistados"));
    // The language comes from the program settings.
    const int language = ProgramSettings().language();
    m_language->setLanguage(language);
    m_texts = ReportTexts(m_language->file(), m_language->language());
    cmb_ord_TabReport->setItemText(0, m_texts.text(QStringLiteral("VISITAS")));
    cmb_ord_TabReport->setItemText(1, m_texts.text(QStringLiteral("DOMINIO")));

    // Blocked so building the tree does not run TreeView_TabReportsChange.
    const QSignalBlocker block(TreeView_TabReports);
    TreeView_TabReports->clear();
    std::vector<QTreeWidgetItem *> nodes;
    // Nodes are made in catalog order, so a parent index must name an earlier report: a report
    // with parent 0 becomes a child of node 0, and an index not yet made makes nodes.at throw.
    for (int n = 0; n < ReportCatalog::ReportCount; ++n) {
        const ReportCatalog::Report &r = ReportCatalog::report(n);
        QTreeWidgetItem *item = r.parent < 0 ? new QTreeWidgetItem(TreeView_TabReports)
                                             : new QTreeWidgetItem(nodes.at(std::size_t(r.parent)));
        item->setText(0, m_texts.text(r.key));
        // The catalog index kept here is what selectedReport returns.
        item->setData(0, Qt::UserRole, n);
        nodes.push_back(item);
    }
    m_model.setRuleTexts(ReportModel::ruleTextsOf(m_texts));

    // Before the first run: the web ranking's title and columns, without rows.
    lbl_TabReport_Title->setText(m_texts.text(QStringLiteral("sitios")));
    m_model.setColumns({{m_texts.text(QStringLiteral("m_RANKING")), 75, QStringLiteral("POS")},
                        {m_texts.text(QStringLiteral("m_visitas")), 97, QStringLiteral("VISITAS")},
                        {m_texts.text(QStringLiteral("m_DIRECCIONDOMINIO")), 237, QStringLiteral("DOMINIO")}});
    for (int i = 0; i < m_model.columnCount(); ++i)
        DBGrid_TabReports->setColumnWidth(i, m_model.columns().at(i).width);
    setStatus(m_texts.text(QStringLiteral("Listo")), true);
    setRowCount(0);
}

void TFrmlistados::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show starts login: afterwards the timer is running, the login dialog exists,
    // runs are armed or the server is set.
    if (!m_runArmed && !m_acceso && !TimerLoad.isActive() && m_server.isNull()) {
        if (const QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
        TimerLoad.start();
    }
}

void TFrmlistados::closeEvent(QCloseEvent *event)
{
    m_session.abandon();
    QWidget::closeEvent(event);
}

void TFrmlistados::TimerLoadTimer()
{
    // Stopped first so the timer does not fire again while exec runs its own event loop.
    TimerLoad.stop();
    m_acceso = new TFrmAcceso(m_datos, {QStringLiteral("ACCESOINF"), m_language->language(), {}, {}}, this);
    // A cancelled login closes the window and quits the application.
    if (m_acceso->exec() != QDialog::Accepted) {
        close();
        QApplication::quit();
        return;
    }
    afterLogin(m_acceso->serverText(), m_acceso->databaseText(), m_acceso->supervisor());
}

void TFrmlistados::afterLogin(const QString &server, const QString &database, const QString &supervisor)
{
    m_server = server;
    m_database = database;
    m_supervisor = supervisor;
    m_datos.openTables();
    cmb_TabReport->setCurrentIndex(0);
    // Called directly because setCurrentIndex(0) emits nothing when the index is already 0; with
    // runs not yet armed it only switches the page.
    cmb_TabReportChange();
    DateTime_1_TabReport->setDate(QDate::currentDate());
    DateTime_2_TabReport->setDate(QDate::currentDate());
    QTreeWidgetItem *first = TreeView_TabReports->topLevelItem(0);
    {
        const QSignalBlocker block(TreeView_TabReports);
        // Blocked, and runs are armed only after it, so logging in shows the first report's
        // buttons without running it.
        TreeView_TabReports->setCurrentItem(first);
    }
    TreeView_TabReportsClick();
    m_runArmed = true;
    first->setExpanded(true);
    cmb_ord_TabReport->setCurrentIndex(0);
    cmb_ord_TabReport_1->setCurrentIndex(0);
    // Sections render rich text, so the names are escaped.
    m_section[1]->setText(server.toHtmlEscaped());
    m_section[2]->setText(database.toHtmlEscaped());
}

int TFrmlistados::selectedReport() const
{
    const QTreeWidgetItem *item = TreeView_TabReports->currentItem();
    // -1 when no node is current.
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

QString TFrmlistados::nodeText(int report) const
{
    return m_texts.text(ReportCatalog::report(report).key);
}

QString TFrmlistados::reportTitle(int report) const
{
    const ReportCatalog::Report &r = ReportCatalog::report(report);
    // A report without its own title key uses its node text.
    return r.titleKey.isEmpty() ? nodeText(report) : m_texts.text(r.titleKey);
}

void TFrmlistados::setStatus(const QString &text, bool readyIcon)
{
    QString html = text.toHtmlEscaped();
    // The ready icon is added only when its file exists.
    if (readyIcon && QFile::exists(ProgramFolder::file(QStringLiteral("icon/reports/ready.png"))))
        html = QStringLiteral("<img src=\"%1\" width=16 height=16 style=\"vertical-align: middle\"> ")
                   .arg(ProgramFolder::file(QStringLiteral("icon/reports/ready.png")).toHtmlEscaped())
            + html;
    m_section[0]->setText(html);
    // The plain text is kept as a property, apart from the HTML shown.
    m_section[0]->setProperty("statusText", text);
}

void TFrmlistados::setRowCount(int rows)
{
    // Shows the count with the translated word "Filas" after it.
    m_section[3]->setText(QString::number(rows) + QStringLiteral(" ") + m_texts.text(QStringLiteral("Filas")));
}

void TFrmlistados::BtnViewClick()
{
    const int report = selectedReport();
    if (report >= 0)
        RunReport(report, Caller::Consultar);
}

void TFrmlistados::TreeView_TabReportsChange()
{
    // Runs on every current-item change, by mouse or keyboard, before any report runs.
    TreeView_TabReportsClick();
    // Once armed, a node opens when it is selected, by mouse or keyboard.
    if (m_runArmed) {
        if (QTreeWidgetItem *item = TreeView_TabReports->currentItem())
            item->setExpanded(true);
    }
    const int report = selectedReport();
    if (m_runArmed && report >= 0)
        RunReport(report, Caller::Tree);
}

void TFrmlistados::TreeView_TabReportsClick()
{
    const int report = selectedReport();
    BtnView->setEnabled(report >= 0);
    BtnExcepciones->setEnabled(report >= 0 && ReportCatalog::report(report).hasExclusionLists());
}

void TFrmlistados::cmb_TabReportChange()
{
    Pages_right_TabReports->setCurrentWidget(cmb_TabReport->currentIndex() == 1 ? TabReports_TabViewer
                                                                                 : TabReports_TabListView);
    // Once armed, switching format runs the selected report again so the new page has data.
    if (m_runArmed)
        BtnViewClick();
}

void TFrmlistados::fillOrderItems(int report, QString &direction)
{
    const ReportCatalog::Report &r = ReportCatalog::report(report);
    const QSignalBlocker block(cmb_ord_TabReport);
    // The order items of a report replace those of the last one; the direction is set to the
    // report's default, replacing any the caller chose.
    cmb_ord_TabReport->clear();
    for (const ReportCatalog::OrderItem &item : r.orderItems)
        cmb_ord_TabReport->addItem(m_texts.text(item.key), item.column);
    cmb_ord_TabReport->setCurrentIndex(r.defaultItem);
    direction = r.defaultDirection;
    m_orderReport = report;
}

void TFrmlistados::RunReport(int report, Caller caller, const QString &clickedColumn, int position)
{
    const ReportCatalog::Report &r = ReportCatalog::report(report);
    // Any earlier run is abandoned before a new one starts.
    m_session.abandon();
    m_progress->hide();
    setStatus(m_texts.text(QStringLiteral("Ejecutando")), false);
    // Lets the status text paint without taking user input.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_model.setRule(ReportCatalog::CellRule::None, -1);

    // The order column S and direction D by caller.
    QString order;
    QString direction;
    // Consultar uses the order combo's item and direction; a grid click uses the clicked field and
    // the reverse of the shown sort, e.g. shown descending gives " ASC"; a tree selection leaves
    // both empty. Directions carry a leading space.
    if (caller == Caller::Consultar) {
        const int item = cmb_ord_TabReport->currentIndex();
        if (item >= 0 && item < int(r.orderItems.size()))
            order = r.orderItems[std::size_t(item)].column;
        direction = cmb_ord_TabReport_1->currentIndex() == 1 ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    } else if (caller == Caller::Grid) {
        order = clickedColumn;
        if (m_sortShown) {
            direction = m_sortOrder == Qt::DescendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
        }
    }

    WaitCursor wait;
    // Reports change: the order items are rebuilt and direction takes the report's default.
    if (m_orderReport != report)
        fillOrderItems(report, direction);
    if (caller != Caller::Consultar) {
        const QSignalBlocker block(cmb_ord_TabReport_1);
        // Trimmed to match the combo texts; an empty direction finds nothing and clears the combo.
        cmb_ord_TabReport_1->setCurrentIndex(cmb_ord_TabReport_1->findText(direction.trimmed()));
    }
    if (order.isEmpty())
        order = r.defaultOrder;

    m_session.start({report, DateTime_1_TabReport->date(), DateTime_2_TabReport->date(), order, direction, {}});

    if (caller == Caller::Grid) {
        // In a ranking column 0 is the position, so grid column 2 maps to order item 1; positions
        // outside the items clear the combo.
        const int item = ReportCatalog::isRanking(report) ? position - 1 : position;
        const QSignalBlocker block(cmb_ord_TabReport);
        cmb_ord_TabReport->setCurrentIndex(item >= 0 && item < cmb_ord_TabReport->count() ? item : -1);
    }

    if (cmb_TabReport->currentIndex() == 1) {
        showPreview(report);
    } else {
        showGrid(report);
        markSortedColumn(report, order);
    }
    // Status and progress show only when rows remain; the count is of the statement so far.
    if (!m_session.atEnd()) {
        setStatus(m_texts.text(QStringLiteral("LeyendoFilas")), false);
        m_progress->show();
        setRowCount(m_session.statementRowCount());
    }
    m_session.readInSlices();   // fetchDone at once when every row is read
}

void TFrmlistados::showGrid(int report)
{
    const ReportCatalog::Report &r = ReportCatalog::report(report);
    Pages_right_TabReports->setCurrentWidget(TabReports_TabListView);
    lbl_TabReport_Title->setText(reportTitle(report));
    DBGrid_TabReports->setUpdatesEnabled(false);
    // Columns are rebuilt only when the column set changes; within one set a report whose last
    // column varies replaces just that column. Rows are detached first so old rows never meet new
    // columns.
    if (m_shownSet != r.columnSet) {
        m_model.setRows(nullptr);
        m_model.setColumns(ReportModel::columnSet(report, m_texts));
        applyColumnWidths();
        m_shownSet = r.columnSet;
    } else if (r.lastColumnVaries && m_shownReport != report) {
        const QList<ReportModel::Column> columns = ReportModel::columnSet(report, m_texts);
        m_model.replaceColumn(int(columns.size()) - 1, columns.last());
    }
    m_shownReport = report;
    m_model.setRows(m_session.rows());
    // Records what the grid now holds, so exports can tell whether it is the current run and
    // whether it was read to the end.
    m_gridShown = {report, m_session.request().first, m_session.request().last, m_session.rows(), m_session.atEnd()};
    // The cell rule is applied only when rows are there; otherwise fetchDone applies it.
    if (m_session.rows()->rowCount() > 0)
        m_model.setRule(r.rule, r.ruleColumn);
    DBGrid_TabReports->setUpdatesEnabled(true);
}

void TFrmlistados::applyColumnWidths()
{
    // The set's widths, widened where this font would cut a date or a time.
    const QFontMetrics metrics(DBGrid_TabReports->font());
    for (int i = 0; i < m_model.columnCount(); ++i) {
        const QString field = m_model.fieldOf(i);
        int width = m_model.columns().at(i).width;
        if (ReportResult::kindOf(field) == ReportResult::Kind::Timestamp)
            width = qMax(width, metrics.horizontalAdvance(field.compare(QLatin1String("FECHA"), Qt::CaseInsensitive) == 0
                                                              ? QStringLiteral("00/00/0000")
                                                              : QStringLiteral("00:00:00"))
                                    + 14);
        DBGrid_TabReports->setColumnWidth(i, width);
    }
}

void TFrmlistados::showPreview(int report)
{
    Pages_right_TabReports->setCurrentWidget(TabReports_TabViewer);
#ifdef PALVORIN_HAVE_REPORT_PREVIEW
    // The preview pages over every row: read them all first.
    m_progress->show();
    // Reads the rest in chunks of SliceRows * 5, updating the row count between chunks.
    while (!m_session.atEnd()) {
        m_session.fetch(SliceRows * 5);
        setRowCount(m_session.statementRowCount());
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    m_progress->hide();
    const ReportHeader header = ReportHeader::forRun(reportTitle(report), DateTime_1_TabReport->date(),
                                                     DateTime_2_TabReport->date(), m_supervisor, m_server,
                                                     m_database, m_texts.language());
    m_preview->clearReport();
    // Cleared before setReport, so if it throws the viewer page records no run.
    m_previewShown = {};
    m_preview->setReport(ReportCatalog::report(report).templateFile,
                         std::make_shared<ReportGridData>(report, m_session.rows(), m_texts), header);
    // complete is true since every row was read above.
    m_previewShown = {report, m_session.request().first, m_session.request().last, m_session.rows(), true};
#else
    Q_UNUSED(report);
    while (!m_session.atEnd())
        m_session.fetch(SliceRows * 5);
#endif
}

void TFrmlistados::markSortedColumn(int report, const QString &order)
{
    QString column = order.trimmed();
    const ReportCatalog::Report &r = ReportCatalog::report(report);
    // A ranking measure shown under another field is marked on that field's column.
    if (!r.measureShownAs.isEmpty() && column.compare(r.rankingMeasure, Qt::CaseInsensitive) == 0)
        column = r.measureShownAs;
    // An order not among the shown fields leaves -1, and no indicator is shown.
    m_sortColumn = -1;
    for (int i = 0; i < m_model.columnCount(); ++i) {
        if (m_model.fieldOf(i).compare(column, Qt::CaseInsensitive) == 0) {
            m_sortColumn = i;
            break;
        }
    }
    // The direction shown is read back from the combo text, which RunReport set for every caller.
    m_sortOrder = cmb_ord_TabReport_1->currentText() == QLatin1String("ASC") ? Qt::AscendingOrder : Qt::DescendingOrder;
    m_sortShown = m_sortColumn >= 0;
    QHeaderView *titles = DBGrid_TabReports->horizontalHeader();
    titles->setSortIndicatorShown(m_sortShown);
    // Qt's ascending indicator is drawn as a downward arrow; the grid's arrow points up for
    // ascending and down for descending.
    if (m_sortShown)
        titles->setSortIndicator(m_sortColumn, m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                  : Qt::AscendingOrder);
}

// A slice of rows was read: the grid grows by it.
void TFrmlistados::rowsRead()
{
    // The model holds the session's rows only when the grid shows the current run; preview runs do
    // not grow it.
    if (rowsShownInGrid())
        m_model.rowsGrew();
    setRowCount(m_session.statementRowCount());
}

// The reading failed: the grid keeps the rows read so far; they are not the whole report.
void TFrmlistados::fetchFailed(const QString &error)
{
    // Progress stops, and the rows already read are shown before the error.
    m_progress->hide();
    if (rowsShownInGrid())
        m_model.rowsGrew();
    PalvorinApplication::showError(error);
}

bool TFrmlistados::rowsShownInGrid() const
{
    // Compares row sets by identity.
    return m_model.rows() == m_session.rows();
}

void TFrmlistados::fetchDone()
{
    m_progress->hide();
    if (rowsShownInGrid()) {
        m_model.rowsGrew();
        // Only the run the grid records is marked complete.
        if (m_gridShown.rows == m_session.rows())
            m_gridShown.complete = true;
        const ReportCatalog::Report &r = ReportCatalog::report(m_session.request().report);
        // Applies the cell rule that showGrid skipped because no rows were there yet.
        if (m_model.rowCount() > 0 && m_model.rule() == ReportCatalog::CellRule::None)
            m_model.setRule(r.rule, r.ruleColumn);
    }
    setStatus(m_texts.text(QStringLiteral("ConsultaCorrecta")), true);
    setRowCount(m_session.statementRowCount());
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrmlistados::finishFetch()
{
    // Nothing to read: returns at once without a wait cursor.
    if (m_session.atEnd())
        return;
    WaitCursor wait;
    m_session.readRest();   // fetchDone when read
}

void TFrmlistados::DBGrid_TabReportsTitleBtnClick(int position)
{
    const int report = selectedReport();
    if (report < 0 || position < 0 || position >= m_model.columnCount())
        return;
    const QString field = m_model.fieldOf(position);
    // An empty field and a ranking's position column are not sortable.
    if (field.isEmpty() || (ReportCatalog::isRanking(report) && position == 0))
        return;
    RunReport(report, Caller::Grid, field, position);
}

void TFrmlistados::BtnExcepcionesClick()
{
    const int report = selectedReport();
    if (report < 0)
        return;
    const ReportCatalog::Report &r = ReportCatalog::report(report);
    if (!r.hasExclusionLists())
        return;
    const int kind = r.filterKind;
    finishFetch();   // the connection serves one statement at a time
    // The report's family node names the first category, and the kind's title heads the list.
    m_filterDialog->openFor(kind, nodeText(r.familyTop), m_texts.text(FilterStore::kind(kind).titleKey),
                            DateTime_1_TabReport->date(), DateTime_2_TabReport->date());
}

const TFrmlistados::Shown &TFrmlistados::visiblePage() const
{
    // The viewer page reports the preview's run; any other page reports the grid's.
    return Pages_right_TabReports->currentWidget() == TabReports_TabViewer ? m_previewShown : m_gridShown;
}

QString TFrmlistados::exportRefusal() const
{
    // An empty string means export is allowed: no run gives "exportarnada"; rows neither complete
    // nor still being read by the current run give "exportarincompleto"; the current run still
    // reading is allowed.
    const Shown &shown = visiblePage();
    if (shown.report < 0 || !shown.rows)
        return m_texts.text(QStringLiteral("exportarnada"));
    // Rows still being read by the current run are read to the end first; rows whose
    // reading failed are only part of the report.
    const bool stillReading = shown.rows == m_session.rows() && !m_session.atEnd();
    if (!shown.complete && !stillReading)
        return m_texts.text(QStringLiteral("exportarincompleto"));
    return {};
}

const TFrmlistados::Shown &TFrmlistados::exportable()
{
    const QString refusal = exportRefusal();
    // The refusal is thrown as an error, which the guarded handler logs and shows.
    if (!refusal.isEmpty())
        throw std::runtime_error(refusal.toStdString());
    const Shown &shown = visiblePage();
    // Reading to the end runs fetchDone, which marks the grid's record complete.
    if (!shown.complete)
        finishFetch();
    return shown;
}

void TFrmlistados::exportCsv(const QString &path)
{
    const Shown &shown = exportable();
    // A separate model presents the rows, so the grid's model and its widths play no part in the
    // file.
    ReportModel model;
    model.present(shown.report, shown.rows, m_texts);
    ReportCsv::write(model, path);
}

void TFrmlistados::exportPdf(const QString &path)
{
#ifdef PALVORIN_HAVE_REPORT_PREVIEW
    const Shown &shown = exportable();
    const ReportHeader header = ReportHeader::forRun(reportTitle(shown.report), shown.first, shown.last,
                                                     m_supervisor, m_server, m_database, m_texts.language());
    ::exportPdf(path, ReportCatalog::report(shown.report).templateFile, ReportGridData(shown.report, shown.rows, m_texts),
                header);
#else
    Q_UNUSED(path);
    throw std::runtime_error("PDF export is not part of this build");
#endif
}

void TFrmlistados::BtnExportCsvClick()
{
    // The refusal is checked before the file dialog so no path is asked for in vain; exportable
    // checks it again.
    if (const QString refusal = exportRefusal(); !refusal.isEmpty()) {
        MessageBoxes::show(this, MessageBoxes::Icon::Information, m_texts.text(QStringLiteral("Atencion")), refusal);
        return;
    }
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("CSV"), QString(),
                                                      QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty())
        exportCsv(path);
}

void TFrmlistados::BtnExportPdfClick()
{
    if (const QString refusal = exportRefusal(); !refusal.isEmpty()) {
        MessageBoxes::show(this, MessageBoxes::Icon::Information, m_texts.text(QStringLiteral("Atencion")), refusal);
        return;
    }
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("PDF"), QString(),
                                                      QStringLiteral("PDF (*.pdf)"));
    if (!path.isEmpty())
        exportPdf(path);
}

#pragma once

#include "ReportModel.h"
#include "ReportSession.h"
#include "ReportTexts.h"

#include "db/TDatos.h"

#include <QTimer>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class ReportPreviewWidget;
class TFrmAcceso;
class TFrmExcepcionesFilter;
class WindowLanguage;

// The reports program's main window "Listados e informes": the tree of sixteen reports,
// output, ordering and period, the report grid (or the print preview) and the status header.
// Log reports show their first screen at once; the rest of the rows are read in slices on
// the same connection while the window stays responsive.
class TFrmlistados : public QWidget
{
    Q_OBJECT

public:
    enum class Caller { Consultar, Tree, Grid };
    static constexpr int SliceRows{ReportSession::SliceRows};
    static constexpr int FirstScreenRows{ReportSession::FirstScreenRows};

    explicit TFrmlistados(QWidget *parent = nullptr);
    ~TFrmlistados() override;

    TDatos &datos() { return m_datos; }
    // Steps after a successful login: tables, output, dates, report 0, selectors, header.
    void afterLogin(const QString &server, const QString &database, const QString &supervisor);
    // Runs a report (Parts of the window call it; tests too).
    void RunReport(int report, Caller caller, const QString &clickedColumn = {}, int position = -1);
    bool fetching() const { return m_session.reading(); }
    const ReportSession &session() const { return m_session; }
    // Reads the rest of the current result now (before the connection serves anything else).
    void finishFetch();
    const ReportModel &model() const { return m_model; }
    const ReportTexts &texts() const { return m_texts; }
    int selectedReport() const;
    int sortedColumn() const { return m_sortShown ? m_sortColumn : -1; }
    bool sortArrowUp() const { return m_sortOrder == Qt::AscendingOrder; }
    // Export what the visible page (grid or preview) shows. Refused, with the reason as a
    // std::runtime_error, when it shows nothing or rows of a run that failed.
    void exportCsv(const QString &path);
    void exportPdf(const QString &path);
    // Why the visible page cannot be exported; empty when it can.
    QString exportRefusal() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    void FormCreate();
    void TimerLoadTimer();
    void BtnViewClick();
    void TreeView_TabReportsChange();
    void TreeView_TabReportsClick();
    void cmb_TabReportChange();
    void BtnExcepcionesClick();
    void DBGrid_TabReportsTitleBtnClick(int position);
    void BtnExportCsvClick();
    void BtnExportPdfClick();
    void rowsRead();
    void fetchDone();
    void fetchFailed(const QString &error);
    void showGrid(int report);
    void showPreview(int report);
    void applyColumnWidths();
    void markSortedColumn(int report, const QString &order);
    void fillOrderItems(int report, QString &direction);
    void setStatus(const QString &text, bool readyIcon);
    void setRowCount(int rows);
    QString reportTitle(int report) const;
    QString nodeText(int report) const;
    bool rowsShownInGrid() const;
    // The rows a page shows, and the run they came from.
    struct Shown
    {
        int report{-1};
        QDate first;
        QDate last;
        std::shared_ptr<const ReportResult> rows;
        bool complete{false};   // every row read (false after a read that failed)
    };
    const Shown &visiblePage() const;
    // The visible page's rows read to the end, or the reason they cannot be exported.
    const Shown &exportable();

    TDatos m_datos{TDatos::Program::Reports};
    WindowLanguage *m_language{nullptr};
    ReportTexts m_texts;
    TFrmExcepcionesFilter *m_filterDialog{nullptr};
    TFrmAcceso *m_acceso{nullptr};
    QString m_supervisor;
    QString m_server;
    QString m_database;

    // The run of the report shown and the reading of its rows.
    ReportSession m_session{m_datos.ADOConnection};
    ReportModel m_model;
    QTimer TimerLoad;
    bool m_runArmed{false};
    int m_shownSet{-1};          // column set the grid holds (-1: the built-in columns)
    int m_shownReport{-1};
    int m_orderReport{-1};       // report whose items the column selector holds
    int m_sortColumn{-1};
    Qt::SortOrder m_sortOrder{Qt::AscendingOrder};
    bool m_sortShown{false};
    bool m_hasPreview{false};
    Shown m_gridShown;
    Shown m_previewShown;

    QTreeWidget *TreeView_TabReports{nullptr};
    QPushButton *BtnExcepciones{nullptr};
    QPushButton *BtnView{nullptr};
    QPushButton *BtnExportCsv{nullptr};
    QPushButton *BtnExportPdf{nullptr};
    QComboBox *cmb_TabReport{nullptr};
    QComboBox *cmb_ord_TabReport{nullptr};
    QComboBox *cmb_ord_TabReport_1{nullptr};
    QDateEdit *DateTime_1_TabReport{nullptr};
    QDateEdit *DateTime_2_TabReport{nullptr};
    QStackedWidget *Pages_right_TabReports{nullptr};
    QWidget *TabReports_TabListView{nullptr};
    QWidget *TabReports_TabViewer{nullptr};
    QLabel *lbl_TabReport_Title{nullptr};
    QTableView *DBGrid_TabReports{nullptr};
    ReportPreviewWidget *m_preview{nullptr};
    QWidget *Header_TabReports{nullptr};
    QLabel *m_section[4]{};
    QProgressBar *m_progress{nullptr};
};

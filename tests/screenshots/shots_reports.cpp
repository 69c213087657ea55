/*
 * Captures screenshots of the reports program over a SQLite database filled once by ReportFixture,
 * with PALVORIN_HOME pointing at the staged program folder. reportsWindow selects several reports
 * in the window's tree and captures the grid, ranking and preview views. filterDialog prepares the
 * filter dialog and adds one entry. When report preview support is built in, synthetic ReportData
 * sources feed the preview widget, the designer, printed pages and a PDF, all with a fixed header.
 */
#include "ShotFolder.h"

#include "ReportFixture.h"
#include "TestDatabases.h"

#include "TFrmExcepcionesFilter.h"
#include "TFrmlistados.h"

#include "db/DbConnection.h"
#include "db/TDatos.h"

#ifdef PALVORIN_HAVE_REPORT_PREVIEW
#include "ReportDocument.h"
#include "ReportPreview.h"
#include "ReportPreviewWidget.h"
#include "ReportTemplate.h"
#include "TFrmDesigner.h"
#endif

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Used as both ends of the date range in the reports window and the filter dialog.
const QDate day10{2024, 3, 10};

#ifdef PALVORIN_HAVE_REPORT_PREVIEW
// A web ranking of any size, for the preview.
class Rows : public ReportData
{
public:
    // Row r shows position r+1, visits m_rows-r and a host name numbered r; with 3 rows, row 0 is
    // 1, 3, host0.example and row 2 is 3, 1, host2.example.
    explicit Rows(int rows) : m_rows(rows) {}
    int rowCount() const override { return m_rows; }
    int columnCount() const override { return 3; }
    // c must be 0, 1 or 2, because QStringList's index operator does not check its bounds.
    QString columnTitle(int c) const override { return QStringList{u"Ranking"_s, u"Visitas"_s, u"Dominio"_s}[c]; }
    QString columnName(int c) const override { return QStringList{u"POS"_s, u"VISITAS"_s, u"DOMINIO"_s}[c]; }
    QString text(int r, int c) const override
    {
        return c == 0 ? QString::number(r + 1) : c == 1 ? QString::number(m_rows - r) : u"host%1.example"_s.arg(r);
    }

private:
    int m_rows;
};

// Rows made by a function.
class CellData : public ReportData
{
public:
    // The column count comes from the names list; value() returns an empty string for a title or
    // name past the end of its list.
    CellData(QStringList names, QStringList titles, int rows, std::function<QString(int, int)> cell)
        : m_names(std::move(names)), m_titles(std::move(titles)), m_rows(rows), m_cell(std::move(cell))
    {
    }
    int rowCount() const override { return m_rows; }
    // Every cell is computed on demand by the stored function, so nothing is held per row.
    int columnCount() const override { return int(m_names.size()); }
    QString columnTitle(int c) const override { return m_titles.value(c); }
    QString columnName(int c) const override { return m_names.value(c); }
    QString text(int r, int c) const override { return m_cell(r, c); }

private:
    QStringList m_names, m_titles;
    int m_rows;
    std::function<QString(int, int)> m_cell;
};

// The header's fields are all fixed, so every run prints the same header; language 1 is used.
ReportHeader printedHeader()
{
    ReportHeader h;
    h.title = u"Ranking de los sitios web más visitados"_s;
    h.from = QDate(2024, 3, 1);
    h.to = QDate(2024, 3, 31);
    h.supervisor = u"ADMIN"_s;
    h.server = u"srv"_s;
    h.database = u"palvorin"_s;
    h.printed = QDateTime(QDate(2024, 4, 2), QTime(9, 5, 7));
    h.language = 1;
    return h;
}
#endif

// Finds a named child of type T anywhere under parent, and ends the program with qFatal if there
// is none.
template <typename T> T *child(QObject *parent, const char *name)
{
    T *c = parent->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no widget %s", name);
    return c;
}

} // namespace

// Pictures of the reports program over the reports tests' fixture, in the staged program
// folder (language files, icons, report templates): the window's grid, ranking and preview,
// the filter dialog, the print preview and the designer.
class shots_reports : public QObject
{
    Q_OBJECT

    TestDatabases m_dbs;
    // Parameters of the seeded database, reused by every test in this class.
    ConnectionParams m_fixture;

private Q_SLOTS:
    void initTestCase()
    {
        // The staged folder supplies the language files, icons and report templates that the
        // windows load.
        qputenv("PALVORIN_HOME", qgetenv("PALVORIN_STAGE_DIR"));
        m_fixture = m_dbs.fresh(DbBackend::SQLite);
        DbConnection db;
        db.setParams(m_fixture);
        // The fixture is filled once here; each test then opens its own connection to the same
        // database.
        ReportFixture::fill(db);
    }

    void reportsWindow()
    {
        TFrmlistados w;
        // The connection is set before afterLogin, which receives the server, database and
        // supervisor names.
        w.datos().ADOConnection.setParams(m_fixture);
        w.afterLogin(u"server"_s, u"database"_s, u"ADMIN"_s);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        child<QDateEdit>(&w, "DateTime_1_TabReport")->setDate(day10);
        child<QDateEdit>(&w, "DateTime_2_TabReport")->setDate(day10);
        auto *tree = child<QTreeWidget>(&w, "TreeView_TabReports");
        // The wildcard "*" with MatchRecursive returns every item in the tree; the item whose
        // UserRole number equals the report becomes current. If several match, the last one wins;
        // if none match, the selection stays as it was.
        const auto select = [&](int report) {
            for (QTreeWidgetItem *item : tree->findItems(u"*"_s, Qt::MatchWildcard | Qt::MatchRecursive))
                if (item->data(0, Qt::UserRole).toInt() == report)
                    tree->setCurrentItem(item);
        };
        const auto shot = [&](const QString &name) {
            // The 200 ms wait gives the selected report time to load and paint.
            QTest::qWait(200);
            QVERIFY(shoot(&w, name));
        };
        select(1);
        shot(u"grid-report1"_s);
        select(0);
        shot(u"ranking-report0"_s);
        select(5);
        shot(u"grid-report5"_s);
        select(15);
        shot(u"grid-report15"_s);
        select(5);
        // Index 1 switches the window to the preview, and index 0 puts it back afterwards.
        child<QComboBox>(&w, "cmb_TabReport")->setCurrentIndex(1);
        shot(u"preview-report5"_s);
        child<QComboBox>(&w, "cmb_TabReport")->setCurrentIndex(0);
    }

    void filterDialog()
    {
        TDatos datos(TDatos::Program::Reports);
        datos.ADOConnection.setParams(m_fixture);
        TFrmExcepcionesFilter dlg(datos, nullptr);
        dlg.prepare(0, u"Navegación web"_s, u"Dominio de dirección URL"_s, day10, day10);
        auto *tree = child<QTreeWidget>(&dlg, "TreeView");
        // The second top-level item of the dialog's tree is selected.
        tree->setCurrentItem(tree->topLevelItem(1));
        auto *box = child<QComboBox>(&dlg, "cmb_aux_TabReport");
        box->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt emits only for user choices, so the
        // signal is emitted by hand.
        Q_EMIT box->activated(1);
        child<QPushButton>(&dlg, "BtnAdd")->click();
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTest::qWait(200);
        QVERIFY(shoot(&dlg, u"filter-dialog"_s));
        // reject closes the dialog without accepting the added entry.
        dlg.reject();
    }

#ifdef PALVORIN_HAVE_REPORT_PREVIEW
    void previewAndDesigner()
    {
        ReportHeader header;
        header.title = u"Ranking"_s;
        header.from = header.to = QDate(2024, 5, 6);
        ReportPreviewWidget preview;
        preview.resize(800, 900);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        // 100000 rows make a long document, so BtnLast jumps far from the first page.
        preview.setReport(u"url_00.rtm"_s, std::make_shared<Rows>(100000), header);
        QTest::mouseClick(child<QToolButton>(&preview, "BtnLast"), Qt::LeftButton);
        QVERIFY(shoot(&preview, u"preview-last"_s));
        QTest::mouseClick(child<QToolButton>(&preview, "BtnFirst"), Qt::LeftButton);
        // The zoom action named Ancho is triggered from the PopupZoom menu.
        child<QMenu>(&preview, "PopupZoom")->findChild<QAction *>(u"Ancho"_s)->trigger();
        QVERIFY(shoot(&preview, u"preview-width"_s));
        Rows small(3);
        // The designer works on the shipped url_00 template with a three-row data source.
        TFrmDesigner designer(&preview, ReportTemplate::load(reportTemplatePath(u"url_00"_s)), QString(), &small);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        QVERIFY(shoot(&designer, u"designer"_s));
    }

    // Printed pages drawn at twice the size, and a PDF.
    void printedPages()
    {
        // 150 rows where row r shows r+1, 1000-r and site<r>.example; row 149 shows 150, 851,
        // site149.example.
        const CellData ranking({u"POS"_s, u"VISITAS"_s, u"DOMINIO"_s},
                               {u"Ranking"_s, u"Visitas"_s, u"Dominio de dirección URL"_s}, 150, [](int r, int c) {
                                   return c == 0 ? QString::number(r + 1)
                                          : c == 1 ? QString::number(1000 - r)
                                                   : u"site%1.example"_s.arg(r);
                               });
        const auto shipped = [](const QString &name) { return ReportTemplate::load(reportTemplatePath(name)); };
        // Page 1 is rendered at scale 2.0 and saved straight into the shot folder.
        QVERIFY(ReportDocument(shipped(u"url_00.rtm"_s), ranking, printedHeader())
                    .renderPage(1, 2.0)
                    .save(shotFolder() + u"/ranking-page.png"_s));
        const CellData apps({u"USUARIO"_s, u"EQUIPO"_s, u"VERSION"_s, u"PATH"_s, u"FECHA"_s, u"TIME_START"_s,
                             u"TIME_END"_s, u"SEGUNDOS"_s},
                            {u"Usuario"_s, u"Equipo"_s, u"Nombre"_s, u"Ruta"_s, u"Fecha"_s, u"Hora de inicio"_s,
                             u"Hora de fin"_s, u"Tiempo"_s},
                            40, [](int r, int c) {
                                // The computer name cycles through seven values (r % 7), and the
                                // duration comes from r*997 seconds; row 3 gives PC-3 and
                                // durationText(2991).
                                const QStringList v{u"usuario"_s + QString::number(r), u"PC-"_s + QString::number(r % 7),
                                                    u"Editor de textos con un nombre largo"_s,
                                                    u"C:\\Program Files\\Editor\\editor.exe"_s, u"12/03/2024"_s,
                                                    u"09:15:00"_s, u"10:20:30"_s, ReportDocument::durationText(r * 997)};
                                return v[c];
                            });
        QVERIFY(ReportDocument(shipped(u"apps_01.rtm"_s), apps, printedHeader())
                    .renderPage(2, 2.0)
                    .save(shotFolder() + u"/apps-page.png"_s));
        // The same ranking data is also written as a PDF next to the pictures.
        exportPdf(shotFolder() + u"/ranking.pdf"_s, u"url_00.rtm"_s, ranking, printedHeader());
    }
#endif
};

QTEST_MAIN(shots_reports)
#include "shots_reports.moc"

/*
 * Exercises the reports window TFrmlistados over SQLite fixture databases, reaching every widget
 * through its objectName and checking what the window shows after each step. initTestCase points
 * PALVORIN_HOME at a temporary folder and fills one shared fixture. init opens a new window on
 * that fixture before each test, and cleanup destroys it, so no test sees another's window.
 * openWindow sets the connection parameters and then calls afterLogin directly in place of a login
 * dialog. The helpers find tree nodes by the report number kept in Qt::UserRole, read the status
 * sections and wait for the background read to end. Tests that alter or enlarge data build a fresh
 * database of their own.
 */
#include "TFrmlistados.h"

#include "../core/ReportFixture.h"
#include "TestDatabases.h"

#include "config/ProgramFolder.h"
#include "db/DbConnection.h"
#include "db/DbError.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;

// The reports window driven by objectName over a SQLite fixture (the login is done by hand).
class tst_TFrmlistados : public QObject
{
    Q_OBJECT

    TestDatabases m_dbs;
    // Serves as the program's home folder and as the target of exported files; it is removed when
    // the test object is destroyed.
    QTemporaryDir m_home;
    // Connection to the shared fixture, filled once in initTestCase and reused by init for every
    // test.
    ConnectionParams m_fixture;
    // The window under test, replaced by openWindow and reset by cleanup; tests that call
    // openWindow themselves drop the one init made.
    std::unique_ptr<TFrmlistados> w;

    // Searches recursively by objectName; a missing widget calls qFatal, which ends the whole run
    // instead of failing one test, so a renamed widget stops everything at once.
    template <typename T> T *child(const char *name)
    {
        T *c = w->findChild<T *>(QLatin1String(name));
        if (!c)
            qFatal("no widget %s", name);
        return c;
    }
    // The wildcard "*" with MatchRecursive returns every item at every depth; the first whose
    // UserRole integer equals the report number wins, and nullptr comes back when none does.
    QTreeWidgetItem *node(int report)
    {
        const auto items = child<QTreeWidget>("TreeView_TabReports")
                               ->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive);
        for (QTreeWidgetItem *item : items)
            if (item->data(0, Qt::UserRole).toInt() == report)
                return item;
        return nullptr;
    }
    // When no node carries that number, node returns nullptr and setCurrentItem just clears the
    // current item.
    void select(int report) { child<QTreeWidget>("TreeView_TabReports")->setCurrentItem(node(report)); }
    QString status(int section)
    {
        // Sections are separate labels named by index, so status(3) reads
        // Header_TabReports_Section3, which holds the row count such as "7 filas".
        QLabel *label = child<QLabel>(qPrintable(QStringLiteral("Header_TabReports_Section%1").arg(section)));
        // Section 0 keeps its message in the statusText property rather than in the label's text.
        return section == 0 ? label->property("statusText").toString() : label->text();
    }
    QString cell(int row, int column) { return w->model().cellText(row, column); }
    QHeaderView *titles() { return child<QTableView>("DBGrid_TabReports")->horizontalHeader(); }
    // Polls until the background read ends, for at most 20 s; on timeout the failure is recorded,
    // but the QTRY macro returns only from this helper, so the caller carries on.
    void waitFetched() { QTRY_VERIFY_WITH_TIMEOUT(!w->fetching(), 20000); }

    void openWindow(const ConnectionParams &params)
    {
        w = std::make_unique<TFrmlistados>();
        // The parameters must be in place before afterLogin, which runs the window's start-up
        // against that connection.
        w->datos().ADOConnection.setParams(params);
        w->afterLogin(QStringLiteral("server"), QStringLiteral("database"), QStringLiteral("ADMIN"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before any window exists, so everything the program writes under its folder lands in
        // the temporary directory.
        qputenv("PALVORIN_HOME", m_home.path().toUtf8());
        m_fixture = m_dbs.fresh(DbBackend::SQLite);
        // A separate connection used only to fill the fixture; it goes out of scope before any
        // window opens.
        DbConnection db;
        db.setParams(m_fixture);
        ReportFixture::fill(db);
    }

    void init() { openWindow(m_fixture); }
    void cleanup() { w.reset(); }

    // Right after login, report 0 is selected with its node expanded, both dates are today, and
    // the grid has three columns and no rows.
    void startUp()
    {
        QCOMPARE(w->selectedReport(), 0);
        QVERIFY(node(0)->isExpanded());
        QCOMPARE(child<QDateEdit>("DateTime_1_TabReport")->date(), QDate::currentDate());
        QCOMPARE(child<QDateEdit>("DateTime_2_TabReport")->date(), QDate::currentDate());
        QCOMPARE(child<QComboBox>("cmb_TabReport")->currentIndex(), 0);
        QCOMPARE(w->model().columnCount(), 3);
        QCOMPARE(w->model().rowCount(), 0);
        QCOMPARE(child<QTableView>("DBGrid_TabReports")->columnWidth(1), 97);
        QCOMPARE(status(0), u"Listo."_s);
        QCOMPARE(status(3), u"0 filas"_s);
        QCOMPARE(status(1), u"server"_s);
        QCOMPARE(node(5)->text(0), u"Aplicaciones utilizadas"_s);
    }

    // An export writes what the visible page shows, also after a run that failed; a page
    // that shows no report is refused, not exported empty.
    void exportShowsWhatIsShown()
    {
        // A database of its own, because this test drops LOG_APPS and would break the shared
        // fixture for the tests that follow.
        const ConnectionParams params = m_dbs.fresh(DbBackend::SQLite);
        {
            DbConnection db;
            db.setParams(params);
            ReportFixture::fill(db);
        }
        openWindow(params);
        child<QDateEdit>("DateTime_1_TabReport")->setDate(QDate(2024, 3, 10));
        child<QDateEdit>("DateTime_2_TabReport")->setDate(QDate(2024, 3, 10));
        select(1);
        waitFetched();
        QCOMPARE(w->model().rowCount(), 7);
        // Dropped through the window's own connection so that the next run of report 5 fails
        // inside the window.
        w->datos().ADOConnection.execute(u"DROP TABLE LOG_APPS"_s);
        QVERIFY_THROWS_EXCEPTION(DbError, w->RunReport(5, TFrmlistados::Caller::Consultar));
        // The failed run leaves the grid and its 7 rows untouched, so the export still has
        // something to write.
        QCOMPARE(w->model().rowCount(), 7);
        QVERIFY(w->exportRefusal().isEmpty());
        const QString csv = m_home.filePath(u"shown.csv"_s);
        w->exportCsv(csv);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Lines end in CRLF; SkipEmptyParts drops the empty piece after the final line break,
        // leaving 1 header plus 7 rows.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1 + 7);
        QVERIFY(lines.at(1).contains(u"a.com"_s));

        // The preview page, whose run failed (no template here), shows nothing to export.
        {
            // The blocker stops the combo's change handler from running while the page switches to
            // index 1, so the only run is the explicit one below.
            const QSignalBlocker block(child<QComboBox>("cmb_TabReport"));
            child<QComboBox>("cmb_TabReport")->setCurrentIndex(1);
        }
        QVERIFY_THROWS_EXCEPTION(std::exception, w->RunReport(1, TFrmlistados::Caller::Consultar));
        QVERIFY(!w->exportRefusal().isEmpty());
        // The refusal is thrown before any file is opened, so none.csv is never created.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, w->exportCsv(m_home.filePath(u"none.csv"_s)));
        QVERIFY(!QFile::exists(m_home.filePath(u"none.csv"_s)));
    }

    // Once started, selecting a node opens it, by mouse and by keyboard.
    void selectionExpands()
    {
        auto *tree = child<QTreeWidget>("TreeView_TabReports");
        QVERIFY(!node(7)->isExpanded());
        // A real click on the node's visible rectangle, so the selection passes through the tree's
        // own mouse handling.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node(7)).center());
        QCOMPARE(w->selectedReport(), 7);
        QVERIFY(node(7)->isExpanded());
        node(7)->setExpanded(false);
        tree->setFocus();
        // With 7 collapsed again, Down moves to the next visible item, which carries report 9.
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(w->selectedReport(), 9);
        QVERIFY(node(9)->isExpanded());
    }

    // One long scenario whose steps depend on the state the previous ones left behind, so they
    // cannot be reordered freely.
    void runsAndOrdering()
    {
        child<QDateEdit>("DateTime_1_TabReport")->setDate(QDate(2024, 3, 10));
        child<QDateEdit>("DateTime_2_TabReport")->setDate(QDate(2024, 3, 10));
        select(1);
        waitFetched();
        QCOMPARE(w->model().rowCount(), 7);
        QCOMPARE(status(0), u"Consulta ejecutada correctamente."_s);
        QCOMPARE(status(3), u"7 filas"_s);
        QCOMPARE(child<QLabel>("lbl_TabReport_Title")->text(), u"Sitios web visitados"_s);
        QCOMPARE(child<QComboBox>("cmb_ord_TabReport")->currentIndex(), 4);
        QCOMPARE(child<QComboBox>("cmb_ord_TabReport_1")->currentText(), u"ASC"_s);
        QCOMPARE(w->sortedColumn(), 4);
        QVERIFY(w->sortArrowUp());

        // Title clicks turn the direction at each click.
        Q_EMIT titles()->sectionClicked(4);
        waitFetched();
        QCOMPARE(cell(0, 5), u"23:59:59"_s);
        QVERIFY(!w->sortArrowUp());
        QCOMPARE(child<QComboBox>("cmb_ord_TabReport_1")->currentText(), u"DESC"_s);
        Q_EMIT titles()->sectionClicked(4);
        waitFetched();
        QCOMPARE(cell(0, 5), u"00:00:00"_s);

        // Widths the user set survive a run of another report of the same set.
        child<QTableView>("DBGrid_TabReports")->setColumnWidth(3, 222);
        select(2);
        waitFetched();
        QCOMPARE(w->model().rowCount(), 1);
        QCOMPARE(child<QTableView>("DBGrid_TabReports")->columnWidth(3), 222);
        select(5);
        QCOMPARE(child<QTableView>("DBGrid_TabReports")->columnWidth(3), 175);
        QCOMPARE(cell(2, 7), u"19:26:40"_s);

        // State title of report 3: no selector item; a later Consultar takes FECHA again.
        select(3);
        // Clicking the state column leaves the order selector with no item (-1); because the arrow
        // was up, this click sorts descending.
        Q_EMIT titles()->sectionClicked(6);
        QCOMPARE(child<QComboBox>("cmb_ord_TabReport")->currentIndex(), -1);
        QCOMPARE(cell(0, 6), u"Bloqueada"_s);   // the arrow was up: descending now
        QCOMPARE(cell(2, 6), u"Permitida"_s);
        // BtnView runs Consultar again, which orders by FECHA once more; the descending direction
        // stays, so 23:59:59 leads.
        QTest::mouseClick(child<QPushButton>("BtnView"), Qt::LeftButton);
        QCOMPARE(cell(0, 5), u"23:59:59"_s);

        // Rankings: the position title does nothing; the domain title orders by domain.
        select(0);
        QCOMPARE(cell(0, 2), u"a.com"_s);
        // Column 0 is the position; clicking it leaves the first row unchanged.
        Q_EMIT titles()->sectionClicked(0);
        QCOMPARE(cell(0, 2), u"a.com"_s);
        Q_EMIT titles()->sectionClicked(2);
        QCOMPARE(cell(0, 2), u"a.com"_s);
        QCOMPARE(cell(2, 0), u"2"_s);
        QCOMPARE(child<QComboBox>("cmb_ord_TabReport")->currentIndex(), 1);

        // Application ranking by "TIEMPO": arrow on the time column.
        select(4);
        QCOMPARE(w->sortedColumn(), 2);
        QVERIFY(!w->sortArrowUp());

        // Report 10 resets both selectors to its defaults.
        select(10);
        QCOMPARE(child<QComboBox>("cmb_ord_TabReport")->currentIndex(), 7);
        QCOMPARE(child<QComboBox>("cmb_ord_TabReport_1")->currentText(), u"ASC"_s);

        // 13 then 14: only the last column changes.
        select(13);
        child<QTableView>("DBGrid_TabReports")->setColumnWidth(0, 140);
        // Reports 13 and 14 differ only in their last column, so the width set on column 0 is
        // kept.
        select(14);
        QCOMPARE(w->model().headerData(3, Qt::Horizontal).toString(), u"Hora fin"_s);
        QCOMPARE(cell(0, 3), u"09:02:05"_s);
        QCOMPARE(child<QTableView>("DBGrid_TabReports")->columnWidth(0), 140);

        // Service events; reports 12 to 15 have no filters.
        select(15);
        // A click on the node that is already selected; it must leave the filters disabled.
        QTest::mouseClick(child<QTreeWidget>("TreeView_TabReports")->viewport(), Qt::LeftButton, {},
                          child<QTreeWidget>("TreeView_TabReports")->visualItemRect(node(15)).center());
        QVERIFY(!child<QPushButton>("BtnExcepciones")->isEnabled());
        QCOMPARE(cell(2, 1), u""_s);
        QCOMPARE(cell(1, 1), u"Equipo apagado"_s);

        // An empty period: columns, no rows, no rule.
        child<QDateEdit>("DateTime_1_TabReport")->setDate(QDate(2030, 1, 1));
        child<QDateEdit>("DateTime_2_TabReport")->setDate(QDate(2030, 1, 1));
        select(12);
        QCOMPARE(w->model().rowCount(), 0);
        QCOMPARE(w->model().rule(), ReportCatalog::CellRule::None);
        QCOMPARE(status(3), u"0 filas"_s);
    }

    // A big log shows its first screen at once and reads the rest while the window runs.
    void firstScreenThenRest()
    {
        // 30000 rows in one transaction; i=3725 gives 01:02:05, and since 30000 s is 8 h 20 min,
        // the times run from 00:00:00 to 08:19:59 without repeats.
        const ConnectionParams big = m_dbs.fresh(DbBackend::SQLite);
        {
            DbConnection db;
            db.setParams(big);
            db.beginTransaction();
            for (int i = 0; i < 30000; ++i)
                db.execute(u"INSERT INTO LOG_HTTP (USUARIO, EQUIPO, DATE, DOMINIO, URL, ESTADO) VALUES "
                           "('u', 'PC', :d, 'd.com', 'http://d.com/', 0)"_s,
                           {{u"d"_s, QStringLiteral("2024-03-10 %1:%2:%3")
                                      .arg(i / 3600 % 24, 2, 10, QLatin1Char('0'))
                                      .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                      .arg(i % 60, 2, 10, QLatin1Char('0'))}});
            db.commit();
        }
        openWindow(big);
        child<QDateEdit>("DateTime_1_TabReport")->setDate(QDate(2024, 3, 10));
        child<QDateEdit>("DateTime_2_TabReport")->setDate(QDate(2024, 3, 10));
        select(1);
        // Straight after select, only the first screen is loaded while the rest is still being
        // read.
        QCOMPARE(w->model().rowCount(), TFrmlistados::FirstScreenRows);
        QVERIFY(w->fetching());
        QCOMPARE(status(0), u"Leyendo filas..."_s);
        waitFetched();
        QCOMPARE(w->model().rowCount(), 30000);
        QCOMPARE(status(3), u"30000 filas"_s);
        // A new run while reading drops the old statement cleanly.
        select(2);
        // Switching back to 1 starts a new read; selecting 2 while it runs drops that statement
        // and leaves the grid empty with nothing left reading.
        select(1);
        QVERIFY(w->fetching());
        select(2);
        QVERIFY(!w->fetching());
        QCOMPARE(w->model().rowCount(), 0);
    }
};

QTEST_MAIN(tst_TFrmlistados)
#include "tst_TFrmlistados.moc"

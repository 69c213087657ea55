/*
 * Runs each report's statement against SQLite and, where available, PostgreSQL, both filled by the
 * same fixture. Most checks go through gridLines, which starts a ReportRun, reads it whole,
 * presents it through a ReportModel and returns one "a|b|c" line per row. Data-driven tests get
 * one row per backend from addBackendRows. CONNECTION_OR_SKIP reads that row's backend and reuses
 * one connection per backend, created and filled on first use, or skips the row when the backend
 * is not available. Other tests need no database: placeholder rewriting, duration and timestamp
 * texts, catalogue facts and the shipped templates.
 */
#include "PgCursor.h"
#include "ReportCatalog.h"
#include "ReportModel.h"
#include "ReportRun.h"
#include "ReportStatements.h"

#include "ReportFixture.h"
#include "TestDatabases.h"

#include "db/DbConnection.h"
#include "db/DbError.h"

#ifdef PALVORIN_HAVE_REPORT_PREVIEW
#include "ReportGridData.h"
#include "ReportTemplate.h"
#endif

#include <QTest>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The fixture's day: most expectations below are the rows stored on 10 March.
const QDate day10{2024, 3, 10};

// The grid texts of a run, one "a|b|c" line per row.
QStringList gridLines(DbConnection &db, int report, QDate first, QDate last, QString order = {},
                      QString direction = {}, const FilterClauses &clauses = {})
{
    // Throws nothing itself; an unknown report number or a bad order is left to ReportCatalog and
    // ReportRun to refuse.
    const ReportCatalog::Report &r = ReportCatalog::report(report);
    ReportRun run(db);
    // An empty order falls back to the report's default. The direction falls back only when it is
    // null, so an empty but non-null direction is passed through as given.
    run.start({report, first, last, order.isEmpty() ? r.defaultOrder : order,
               direction.isNull() ? r.defaultDirection : direction, clauses});
    // Reads to the end before presenting, so the lines cover the whole result and not only a first
    // slice.
    run.fetchAll();
    ReportModel model;
    model.present(report, run.rows(), ReportTexts());
    // The result is compared as a whole ordered list, so both the content and the statement's
    // order are checked.
    QStringList lines;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.cellText(row, c);
        // An empty cell gives two bars side by side, as in "|PC01|a.com|..." for a row with no
        // user.
        lines << cells.join(u'|');
    }
    return lines;
}

} // namespace

// Each report's statement run for real on SQLite and PostgreSQL over the fixture, checked
// through the texts the grid shows.
class tst_ReportStatements : public QObject
{
    Q_OBJECT

    TestDatabases m_dbs;
    // One connection per backend, kept across test functions so each fixture is filled only once;
    // operator[] creates the empty slot on first lookup.
    std::map<DbBackend, std::unique_ptr<DbConnection>> m_conn;

    // Null means the backend cannot be used here. Otherwise the first call opens a fresh database
    // and fills the fixture, and every later call returns the same connection.
    DbConnection *connection(DbBackend backend)
    {
        if (!m_dbs.available(backend))
            return nullptr;
        auto &slot = m_conn[backend];
        if (!slot) {
            slot = std::make_unique<DbConnection>();
            slot->setParams(m_dbs.fresh(backend));
            ReportFixture::fill(*slot);
        }
        return slot.get();
    }

// Needs a "backend" column in the current data row and declares var in the caller's scope. QSKIP
// returns from the test function, so nothing after it runs for an unavailable backend.
#define CONNECTION_OR_SKIP(var)                                                                                        \
    QFETCH(DbBackend, backend);                                                                                        \
    DbConnection *var = connection(backend);                                                                           \
    if (!var)                                                                                                          \
        QSKIP(qPrintable(m_dbs.skipReason(backend)));

    // Calls add once per backend, SQLite first; the name becomes the data row's tag or its prefix.
    static void addBackendRows(const std::function<void(const char *backendName, DbBackend)> &add)
    {
        add("SQLite", DbBackend::SQLite);
        add("PostgreSQL", DbBackend::PostgreSQL);
    }

private Q_SLOTS:
    // Called before any test function asks for a PostgreSQL connection.
    void initTestCase() { m_dbs.startPostgres(); }
    // Closes the connections at the end of the test case rather than when the object is destroyed.
    void cleanupTestCase() { m_conn.clear(); }

    // One row per report and backend, tagged as in "SQLite/3". Ranking lines start with position
    // and measure, and log lines end with date and time texts.
    void reportsOfOneDay_data()
    {
        QTest::addColumn<DbBackend>("backend");
        QTest::addColumn<int>("report");
        QTest::addColumn<QStringList>("expected");
        const std::vector<std::pair<int, QStringList>> cases{
            {0, {u"1|4|a.com"_s, u"2|2|c'q.com"_s, u"3|1|b.com"_s}},
            {1,
             {u"ana|PC01|a.com|http://a.com/|10/03/2024|00:00:00"_s, u"ana|PC01|c'q.com|http://cq.com/song.mp3|10/03/2024|08:00:00"_s,
              u"o'neil|PC02|b.com|http://b.com/|10/03/2024|13:00:00"_s, u"bob|PC02|a.com|http://a.com/y|10/03/2024|15:00:00"_s,
              u"ana|PC01|c'q.com|http://cq.com/|10/03/2024|16:00:00"_s, u"|PC01|a.com|http://a.com/z|10/03/2024|17:00:00"_s,
              u"ana|PC01|a.com|http://a.com/x.exe|10/03/2024|23:59:59"_s}},
            {2, {u"bob|PC02|b.com|http://b.com/f.MPEG|10/03/2024|12:00:00"_s}},
            {3,
             {u"ana|PC01|c'q.com|http://cq.com/song.mp3|10/03/2024|08:00:00|Permitida"_s,
              u"bob|PC02|b.com|http://b.com/f.MPEG|10/03/2024|12:00:00|Bloqueada"_s,
              u"ana|PC01|a.com|http://a.com/x.exe|10/03/2024|23:59:59|Permitida"_s}},
            {4, {u"1|Word|19:27:50"_s, u"2|Excel|01:00:00"_s}},
            {5,
             {u"ana|PC01|Word|c:\\w.exe|10/03/2024|08:00:00|08:01:10|00:01:10"_s,
              u"ana|PC01|Excel|c:\\x.exe|10/03/2024|11:00:00|12:00:00|01:00:00"_s,
              u"bob|PC02|Word|c:\\w.exe|10/03/2024|23:00:00|18:26:40|19:26:40"_s}},
            {6, {u"bob|PC02|Game|c:\\g.exe|10/03/2024|10:00:00|11:00:00|25:00:00"_s}},
            {7, {u"1|Notepad|00:20:00"_s, u"2|Word|00:01:30"_s}},
            {8,
             {u"ana|PC01|Word|Doc 'one'|c:\\w.exe|10/03/2024|08:00:00|08:00:30|00:00:30"_s,
              u"bob|PC02|Word|y|c:\\w.exe|10/03/2024|10:00:00|10:01:00|00:01:00"_s,
              u"ana|PC01|Notepad|z|c:\\n.exe|10/03/2024|11:00:00|11:20:00|00:20:00"_s}},
            {9, {u"1|HP|10"_s, u"2|Canon|5"_s}},
            {10, {u"ana|PC01|HP|a.doc|3|2|6|10/03/2024|09:00:00"_s, u"ana|PC01|Canon|c.doc|1|5|5|10/03/2024|11:00:00"_s}},
            {11, {u"bob|PC02|HP|b.doc|4|1|4|10/03/2024|10:00:00"_s}},
            {12, {u"ana|PC01|10/03/2024|08:00:00|09:02:05|01:02:05"_s, u"bob|PC02|10/03/2024|23:59:59|00:00:09|00:00:10"_s}},
            {13, {u"ana|PC01|10/03/2024|08:00:00"_s, u"bob|PC02|10/03/2024|23:59:59"_s}},
            {14, {u"ana|PC01|10/03/2024|09:02:05"_s, u"bob|PC02|10/03/2024|00:00:09"_s}},
            {15,
             {u"PC01|Servicio iniciado|10/03/2024|07:00:00"_s, u"PC02|Equipo apagado|10/03/2024|20:00:00"_s,
              u"PC03||10/03/2024|21:00:00"_s}},
        };
        // Rows go backend first: all sixteen reports for SQLite, then all of them for PostgreSQL.
        addBackendRows([&](const char *name, DbBackend backend) {
            for (const auto &[report, lines] : cases)
                QTest::addRow("%s/%d", name, report) << backend << report << lines;
        });
    }

    // Day D to day D takes 00:00:00 and 23:59:59 of D and nothing of D-1 or D+1; unfinished
    // intervals stay out of every duration; the cell rules give durations, states, events.
    void reportsOfOneDay()
    {
        CONNECTION_OR_SKIP(db);
        QFETCH(int, report);
        QFETCH(QStringList, expected);
        QCOMPARE(gridLines(*db, report, day10, day10), expected);
    }

    void periods_data()
    {
        QTest::addColumn<DbBackend>("backend");
        addBackendRows([](const char *name, DbBackend b) { QTest::newRow(name) << b; });
    }

    void periods()
    {
        CONNECTION_OR_SKIP(db);
        // First day after the last selects nothing, and an empty result has no cell rule.
        ReportRun run(*db);
        // 11 March to 10 March: the first day is after the last.
        run.start({3, day10.addDays(1), day10, u"FECHA"_s, u" ASC"_s, {}});
        run.fetchAll();
        QCOMPARE(run.rows()->rowCount(), 0);
        ReportModel model;
        model.present(3, run.rows(), ReportTexts());
        // With no rows the model still has report 3's seven columns, so the columns come from the
        // report and not from the data.
        QCOMPARE(model.rule(), ReportCatalog::CellRule::None);
        QCOMPARE(model.columnCount(), 7);
        // Three days take the rows of 9 and 11 March as well.
        QCOMPARE(gridLines(*db, 1, day10.addDays(-1), day10.addDays(1)).size(), 9);
        // Downloads: ".zip" on 9 March counts, "a.exe.html" does not.
        const QStringList downloads = gridLines(*db, 3, day10.addDays(-1), day10.addDays(1));
        // The three downloads of 10 March plus old.zip from 9 March; the old.zip row is the first
        // line.
        QCOMPARE(downloads.size(), 4);
        QVERIFY(downloads.first().contains(u"old.zip"_s));
    }

    void rankings_data() { periods_data(); }

    void rankings()
    {
        CONNECTION_OR_SKIP(db);
        // ASC: least visited first, with the highest position; the most visited stays 1.
        QCOMPARE(gridLines(*db, 0, day10, day10, u"VISITAS"_s, u" ASC"_s),
                 (QStringList{u"3|1|b.com"_s, u"2|2|c'q.com"_s, u"1|4|a.com"_s}));
        // Ordered by domain, the positions still rank by visits.
        QCOMPARE(gridLines(*db, 0, day10, day10, u"dominio"_s, u" ASC"_s),
                 (QStringList{u"1|4|a.com"_s, u"3|1|b.com"_s, u"2|2|c'q.com"_s}));
        // Ties get consecutive positions.
        QStringList tied = gridLines(*db, 0, QDate(2024, 3, 12), QDate(2024, 3, 12));
        // 12 March has two domains with one visit each.
        QCOMPARE(tied.size(), 2);
        // Equal visits still give positions 1 and 2, not 1 and 1.
        QVERIFY(tied[0].startsWith(u"1|1|"_s) && tied[1].startsWith(u"2|1|"_s));
        // Printer ranking counts blocked jobs too, as copies x pages.
        QCOMPARE(gridLines(*db, 9, day10, day10, u"NOMBRE"_s, u" ASC"_s), (QStringList{u"2|Canon|5"_s, u"1|HP|10"_s}));
        // Time text order equals seconds order while hours have two digits.
        QCOMPARE(gridLines(*db, 4, day10, day10, u"TIEMPO"_s, u" ASC"_s), (QStringList{u"2|Excel|01:00:00"_s, u"1|Word|19:27:50"_s}));
    }

    void ordering_data() { periods_data(); }

    void ordering()
    {
        CONNECTION_OR_SKIP(db);
        // Ordering by user, descending, over three days changes only the order: report 2 still has
        // one row.
        QCOMPARE(gridLines(*db, 2, day10.addDays(-1), day10.addDays(1), u"USUARIO"_s, u" DESC"_s).size(), 1);
        const QStringList byComputer = gridLines(*db, 1, day10, day10, u"EQUIPO"_s, u" DESC"_s);
        // section(1, 1) takes the second field, the computer.
        QCOMPARE(byComputer.first().section(u'|', 1, 1), u"PC02"_s);
        QCOMPARE(byComputer.last().section(u'|', 1, 1), u"PC01"_s);
        // Sorted by the seconds column while the grid shows time text; the longest session, 3725
        // s, shown as 01:02:05, comes first.
        const QStringList byTime = gridLines(*db, 12, day10, day10, u"SEGUNDOS"_s, u" DESC"_s);
        QVERIFY(byTime.first().endsWith(u"01:02:05"_s));
        const QStringList byKind = gridLines(*db, 15, day10, day10, u"TYPE"_s, u" DESC"_s);
        // Under TYPE DESC the PC03 row, whose event text is empty, comes first.
        QVERIFY(byKind.first().startsWith(u"PC03|"_s));
        // An order column that is not one of the report's is refused, never pasted in.
        ReportRun run(*db);
        // The order must be one of the report's columns; any other text, including extra SQL,
        // throws DbError instead of reaching the statement.
        QVERIFY_THROWS_EXCEPTION(DbError, run.start({1, day10, day10, u"FECHA; DROP TABLE LOG_HTTP"_s, u" ASC"_s, {}}));
        // The direction is checked as well: " ASC, 1" would add a second sort key and is refused.
        QVERIFY_THROWS_EXCEPTION(DbError, run.start({1, day10, day10, u"FECHA"_s, u" ASC, 1"_s, {}}));
    }

    // A log report is read forward in slices; the rows already read stay put.
    void sliceFetch_data() { periods_data(); }

    void sliceFetch()
    {
        CONNECTION_OR_SKIP(db);
        ReportRun run(*db);
        run.start({1, day10, day10, u"FECHA"_s, u" ASC"_s, {}});
        // fetch returns the rows read by that call: 3 of the day's 7.
        QCOMPARE(run.fetch(3), 3);
        QVERIFY(!run.atEnd());
        QCOMPARE(run.rows()->rowCount(), 3);
        // Asking for 100 gives the 4 left, and only then is the run at its end; rows() keeps the
        // first 3 and adds the rest.
        QCOMPARE(run.fetch(100), 4);
        QVERIFY(run.atEnd());
        QCOMPARE(run.rows()->rowCount(), 7);
    }

    // SQLite rows are read from the stored values themselves: timestamps in the ISO form with
    // fractions, texts stored as blobs, empty texts, non-ASCII texts, repeated values.
    void sqliteStoredForms()
    {
        // A database of its own, so the rows added here do not change the shared connection's
        // counts, such as the 12 rows abandonHalfRead expects.
        DbConnection db;
        db.setParams(m_dbs.fresh(DbBackend::SQLite));
        ReportFixture::fill(db);
        // The first user is a blob literal, its computer an empty text and its time the 'T' form
        // with fractions; the second row uses the blank form.
        db.execute(u"INSERT INTO LOG_HTTP (USUARIO, EQUIPO, DATE, DOMINIO, URL, ESTADO) VALUES "
                   "(x'C3A96D696C65', '', '2024-03-20T10:11:12.500', 'x.com', 'http://x.com/\u00fc', 0), "
                   "('\u00e9mile', 'PC09', '2024-03-20 10:11:13', 'x.com', 'http://x.com/', 0), "
                   "('ana', 'PC09', '2024-03-20 10:11:14', 'x.com', 'http://x.com/f.ZIP', 1)"_s);
        // Only these three rows are on 20 March.
        const QDate day20{2024, 3, 20};
        // The 'T' form is in time order with the blank form.
        QCOMPARE(gridLines(db, 1, day20, day20),
                 (QStringList{u"\u00e9mile||x.com|http://x.com/\u00fc|20/03/2024|10:11:12"_s,
                              u"\u00e9mile|PC09|x.com|http://x.com/|20/03/2024|10:11:13"_s}));
        // The upper-case ".ZIP" is still taken as a download, and the blocked row shows as
        // "Bloqueada".
        QCOMPARE(gridLines(db, 3, day20, day20), QStringList{u"ana|PC09|x.com|http://x.com/f.ZIP|20/03/2024|10:11:14|Bloqueada"_s});
        // Three x.com rows are stored, but the blocked f.ZIP row, already missing from report 1,
        // is not counted either, so the ranking shows 2 visits.
        QCOMPARE(gridLines(db, 0, day20, day20), QStringList{u"1|2|x.com"_s});

        ReportRun run(db);
        run.start({1, day20, day20, u"FECHA"_s, u" ASC"_s, {}});
        run.fetchAll();
        // Row 0 is the 'T' row with the empty computer: it reads as an empty text, not as NULL.
        QVERIFY(!run.rows()->isNull(0, 1));
        QVERIFY(run.rows()->text(0, 1).isEmpty());
    }

    // A run left half read gives the connection back: the next statements run, the rows
    // read stay, and a new run reads from the start.
    void abandonHalfRead_data() { periods_data(); }

    void abandonHalfRead()
    {
        CONNECTION_OR_SKIP(db);
        ReportRun run(*db);
        run.start({1, day10, day10, u"FECHA"_s, u" ASC"_s, {}});
        // Two of the day's seven rows are read before the run is dropped.
        QCOMPARE(run.fetch(2), 2);
        // The shared pointer keeps the rows already read after abandon.
        const auto firstRows = run.rows();
        run.abandon();
        QVERIFY(run.atEnd());
        QCOMPARE(firstRows->rowCount(), 2);
        // Right after abandon the same connection answers another statement; 12 is every LOG_HTTP
        // row of the fixture, all days together.
        QSqlQuery count = db->run(u"SELECT COUNT(*) FROM LOG_HTTP"_s);
        QVERIFY(count.next());
        QCOMPARE(count.value(0).toInt(), 12);
        count = QSqlQuery();
        QCOMPARE(gridLines(*db, 1, day10, day10).size(), 7);
        // A statement error surfaces as DbError and leaves the connection usable.
        FilterClauses bad;
        // A clause naming an unknown column makes the statement fail on the server.
        bad.users = u" AND NO_SUCH_COLUMN = 1"_s;
        QVERIFY_THROWS_EXCEPTION(DbError, run.start({1, day10, day10, u"FECHA"_s, u" ASC"_s, bad}));
        // The same connection then runs report 2 normally.
        QCOMPARE(gridLines(*db, 2, day10, day10).size(), 1);
    }

    void pgPositional_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("names");
        // Each name gets a number in order of first appearance; the second :p1 reuses $1, and "P2"
        // is reported as written.
        QTest::newRow("two") << "a >= :p1 AND a < :P2 AND b = :p1" << "a >= $1 AND a < $2 AND b = $1"
                             << QStringList{u"p1"_s, u"P2"_s};
        // Only the :p2 outside the quotes counts, so it becomes $1; the quoted :p1 and :p2 and the
        // double-quoted :p3 stay text.
        QTest::newRow("quoted") << "u = 'x :p1 ''y:p2' AND \"c:p3\" = :p2" << "u = 'x :p1 ''y:p2' AND \"c:p3\" = $1"
                                << QStringList{u"p2"_s};
        // The "::" of a cast is not a placeholder, and nothing after "--" up to the newline is
        // rewritten.
        QTest::newRow("cast and comment") << u"d::date = :p1 -- :p2\n"_s << u"d::date = $1 -- :p2\n"_s << QStringList{u"p1"_s};
        // A colon inside quotes or right after an identifier character, as in x1:p1, stays text,
        // so no names are found.
        QTest::newRow("time of day") << "'10:30' < x1:p1" << "'10:30' < x1:p1" << QStringList{};
    }

    // Named placeholders become libpq's numbers; quoted text, casts and comments stay.
    void pgPositional()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QFETCH(QStringList, names);
        QStringList found;
        // found gets each name once, in the order of the numbers.
        QCOMPARE(PgCursor::positional(sql, found), expected);
        QCOMPARE(found, names);
    }

    void durationText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "00:00:00";
        // 3725 s is 1 h 2 min 5 s.
        QTest::newRow("3725") << qint64(3725) << "01:02:05";
        QTest::newRow("70000") << qint64(70000) << "19:26:40";
        // Hours are not wrapped at a day: 90000 s gives 25 hours.
        QTest::newRow("90000") << qint64(90000) << "25:00:00";
        // 400000 s is 111 h 6 min 40 s, so the hours widen past two digits.
        QTest::newRow("400000") << qint64(400000) << "111:06:40";
    }

    void durationText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(ReportCatalog::durationText(seconds), text);
    }

    // The facts the window and the run read from the catalogue instead of report numbers.
    void catalogueFacts()
    {
        using ReportCatalog::Ranking;
        // Each report's family top, the first report of its family: 0–3, 4–6, 7–8, 9–11 and 12–15.
        const int familyTop[ReportCatalog::ReportCount] = {0, 0, 0, 0, 4, 4, 4, 7, 7, 9, 9, 9, 12, 12, 12, 12};
        for (int n = 0; n < ReportCatalog::ReportCount; ++n) {
            const ReportCatalog::Report &r = ReportCatalog::report(n);
            QCOMPARE(r.familyTop, familyTop[n]);
            // Only reports below 12 have exclusion lists.
            QCOMPARE(r.hasExclusionLists(), n < 12);
            QCOMPARE(r.lastColumnVaries, n == 13 || n == 14);
            QCOMPARE(ReportCatalog::isRanking(n), n == 0 || n == 4 || n == 7 || n == 9);
        }
        // An out-of-range report number is answered false rather than refused.
        QVERIFY(!ReportCatalog::isRanking(-1));
        QCOMPARE(ReportCatalog::report(0).ranking, Ranking::Visits);
        QCOMPARE(ReportCatalog::report(4).ranking, Ranking::Time);
        QCOMPARE(ReportCatalog::report(7).ranking, Ranking::Time);
        QCOMPARE(ReportCatalog::report(9).ranking, Ranking::Sheets);
        QCOMPARE(ReportCatalog::rankingMeasure(0), u"VISITAS"_s);
        QCOMPARE(ReportCatalog::rankingMeasure(7), u"SEGUNDOS"_s);
        QCOMPARE(ReportCatalog::rankingMeasure(9), u"HOJAS"_s);
        QCOMPARE(ReportCatalog::report(4).measureShownAs, u"TIEMPO"_s);
        QVERIFY(ReportCatalog::report(9).measureShownAs.isEmpty());
    }

    // Every shipped layout names only columns of its own report.
    void templatesFitTheirReports()
    {
#ifdef PALVORIN_HAVE_REPORT_PREVIEW
        // Templates are read from the source tree named by PALVORIN_SOURCE_DIR.
        const QString folder = qEnvironmentVariable("PALVORIN_SOURCE_DIR") + u"/data/reports/templates/"_s;
        for (int report = 0; report < ReportCatalog::ReportCount; ++report) {
            // An empty result is enough: the load checks the template's column names against the
            // report's, not against any rows.
            const ReportGridData data(report, std::make_shared<ReportResult>(), ReportTexts());
            const QString file = ReportCatalog::report(report).templateFile;
            try {
                QVERIFY(!ReportTemplate::load(folder + file, &data).columns.empty());
            } catch (const TemplateError &e) {
                // A TemplateError becomes a test failure carrying its message, which names the bad
                // template.
                QFAIL(e.what());
            }
        }
#else
        QSKIP("the print preview is not part of this build");
#endif
    }

    // Timestamps as stored by outside writers: text with 'T' and fractions too.
    void timestampForms()
    {
        // The 'T' form with fractions is parsed; the .750 is dropped, so the time stays 23:59:59
        // on the 10th.
        const qint64 t = ReportResult::timestampSeconds(QStringLiteral("2024-03-10T23:59:59.750"));
        QCOMPARE(ReportResult::dateText(t), u"10/03/2024"_s);
        QCOMPARE(ReportResult::timeText(t), u"23:59:59"_s);
        // Text that is not a timestamp gives Null.
        QCOMPARE(ReportResult::timestampSeconds(QStringLiteral("garbage")), ReportResult::Null);
        // A date without a time is accepted too.
        QCOMPARE(ReportResult::dateText(ReportResult::timestampSeconds(QStringLiteral("1999-12-31"))), u"31/12/1999"_s);
    }
};

QTEST_GUILESS_MAIN(tst_ReportStatements)
#include "tst_ReportStatements.moc"

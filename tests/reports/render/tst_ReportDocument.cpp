/*
 * Tests ReportDocument, which lays a template's columns and a ReportData source out on pages, and
 * exportPdf, which writes such a document to a PDF file. Rows come from FakeData, whose cells are
 * computed when read and whose read counter lets lazyPages check how many cells layout and drawing
 * touch. Templates are the shipped .rtm files, found through reportTemplatePath once initTestCase
 * has pointed PALVORIN_HOME at the source tree's data folder, so that slot must run first. Each
 * test builds its own documents; only the temporary folder for PDF files is shared between them.
 */
#include "ReportDocument.h"
#include "ReportRender.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Rows made by a function, so 100,000 of them cost nothing to hold.
class FakeData : public ReportData
{
public:
    // Names and titles are indexed by column, rows only sets rowCount, and cell is called on every
    // text() read, so nothing is stored per row.
    FakeData(QStringList names, QStringList titles, int rows, std::function<QString(int, int)> cell)
        : m_names(std::move(names)), m_titles(std::move(titles)), m_rows(rows), m_cell(std::move(cell))
    {
    }
    int rowCount() const override { return m_rows; }
    int columnCount() const override { return int(m_names.size()); }
    // QStringList::value gives an empty string past the end, so a titles list shorter than names
    // yields untitled columns rather than an out-of-range read.
    QString columnTitle(int c) const override { return m_titles.value(c); }
    QString columnName(int c) const override { return m_names.value(c); }
    QString text(int r, int c) const override
    {
        // Counts every cell read; the member is mutable so this const override can update it.
        // lazyPages compares the count with rowsPerPage.
        ++reads;
        return m_cell(r, c);
    }
    mutable qint64 reads{0};

private:
    QStringList m_names, m_titles;
    int m_rows;
    std::function<QString(int, int)> m_cell;
};

// Three columns shaped like the ranking report: POS is r + 1, VISITAS falls from 1000 by one per
// row, DOMINIO is site<r>.example. So n rows sum their visits to 1000·n − n(n−1)/2: 10 rows give
// 9955, 150 rows give 138825.
FakeData rankingData(int rows)
{
    return FakeData({u"POS"_s, u"VISITAS"_s, u"DOMINIO"_s}, {u"Ranking"_s, u"Visitas"_s, u"Dominio de dirección URL"_s}, rows,
                    [](int r, int c) {
                        return c == 0 ? QString::number(r + 1) : c == 1 ? QString::number(1000 - r)
                                                                        : QStringLiteral("site%1.example").arg(r);
                    });
}

// A fixed header, so expanded fields can be compared as exact text; language 1 gives the Spanish
// labels checked below, and headerAndFooter switches to 2 for the English ones.
ReportHeader header()
{
    ReportHeader h;
    h.title = QStringLiteral("Ranking de los sitios web más visitados");
    h.from = QDate(2024, 3, 1);
    h.to = QDate(2024, 3, 31);
    h.supervisor = QStringLiteral("ADMIN");
    h.server = QStringLiteral("srv");
    h.database = QStringLiteral("palvorin");
    h.printed = QDateTime(QDate(2024, 4, 2), QTime(9, 5, 7));
    h.language = 1;
    return h;
}

// Loads a template from the data folder; it relies on PALVORIN_HOME set in initTestCase.
ReportTemplate shipped(const QString &name)
{
    return ReportTemplate::load(reportTemplatePath(name));
}

// The text "/Type /Page" also matches inside every "/Type /Pages", so those are taken off: a
// three-page file with one page tree has 4 matches less 1, giving 3.
int pdfPages(const QByteArray &pdf)
{
    // Page objects, not the page tree ("/Type /Pages").
    return int(pdf.count("/Type /Page") - pdf.count("/Type /Pages"));
}

} // namespace

class tst_ReportDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pagination_data();
    void pagination();
    void headerAndFooter();
    void totals();
    void columnBinding();
    void lazyPages();
    void renderedPage();
    void pdfExport();
    void pdfExportErrors();

private:
    // Holds the PDFs that pdfExport and pdfExportErrors write; it is removed with the test object.
    QTemporaryDir m_dir;
};

void tst_ReportDocument::initTestCase()
{
    // Makes reportTemplatePath resolve shipped template names under the source tree; every test
    // that loads a template depends on this running first.
    qputenv("PALVORIN_HOME", qgetenv("PALVORIN_SOURCE_DIR") + "/data");
}

// Rows per page come from the layout alone; the totals band never splits and may need a page.
void tst_ReportDocument::pagination_data()
{
    QTest::addColumn<int>("extra");      // rows relative to a full page (rowsPerPage * pagesFull)
    QTest::addColumn<int>("pagesFull");
    QTest::addColumn<bool>("totals");
    QTest::addColumn<int>("pages");

    // Each row gives extra rows, full pages, whether totals show, and the pages expected. Zero
    // rows still give one page, so the header and totals band print.
    QTest::newRow("no rows") << 0 << 0 << true << 1;
    QTest::newRow("no rows, no totals") << 0 << 0 << false << 1;
    QTest::newRow("one row") << 1 << 0 << true << 1;
    QTest::newRow("exactly one page, no totals") << 0 << 1 << false << 1;
    // A full page leaves no room for the totals band, which never splits, so it goes onto a page
    // of its own.
    QTest::newRow("exactly one page, totals move on") << 0 << 1 << true << 2;
    // With perPage 40, say, this is 39 rows: the one row freed leaves room for the totals band on
    // the same page.
    QTest::newRow("one page less a row, totals fit") << -1 << 1 << true << 1;
    QTest::newRow("one more row") << 1 << 1 << false << 2;
    QTest::newRow("three pages and one") << 1 << 3 << true << 4;
}

void tst_ReportDocument::pagination()
{
    QFETCH(int, extra);
    QFETCH(int, pagesFull);
    QFETCH(bool, totals);
    QFETCH(int, pages);

    ReportTemplate t = shipped(u"url_00.rtm"_s);
    t.showTotals = totals;
    FakeData probe = rankingData(0);
    // Rows per page are measured with an empty source, so they depend on the template alone; the
    // bounds keep the cases below meaningful.
    const int perPage = ReportDocument(t, probe, header()).rowsPerPage();
    QVERIFY(perPage > 20 && perPage < 100);

    // With perPage 40, "three pages and one" gives 40 · 3 + 1 = 121 rows and expects 4 pages.
    const int rows = perPage * pagesFull + extra;
    FakeData data = rankingData(rows);
    const ReportDocument doc(t, data, header());
    QCOMPARE(doc.pageCount(), pages);
    int listed = 0;
    // Pages are numbered from 1. Each page must start where the previous one ended, so no row is
    // skipped or repeated, and totals show only on the last page.
    for (int p = 1; p <= pages; ++p) {
        QCOMPARE(doc.firstRowOfPage(p), listed);
        listed += doc.rowCountOfPage(p);
        QCOMPARE(doc.totalsOnPage(p), totals && p == pages);
    }
    QCOMPARE(listed, rows);

    // A bigger font fits fewer rows on a page; landscape fits fewer too.
    t.fontSizePt *= 2;
    QVERIFY(ReportDocument(t, data, header()).rowsPerPage() < perPage);
    // The font is restored before orientation changes, so only one setting differs from the layout
    // perPage was measured with.
    t.fontSizePt /= 2;
    t.orientation = QPageLayout::Landscape;
    QVERIFY(ReportDocument(t, data, header()).rowsPerPage() < perPage);
}

void tst_ReportDocument::headerAndFooter()
{
    FakeData data = rankingData(200);
    ReportHeader h = header();
    ReportDocument doc(shipped(u"url_00.rtm"_s), data, h);
    const int pages = doc.pageCount();
    QVERIFY(pages >= 3);
    // expand takes the page number because {page} and {pageof} depend on it; dates print
    // day/month/year and the print time to the minute, with seconds dropped.
    QCOMPARE(doc.expand(u"{title}"_s, 1), h.title);
    QCOMPARE(doc.expand(u"{period}"_s, 1), QStringLiteral("Periodo: 01/03/2024 - 31/03/2024"));
    QCOMPARE(doc.expand(u"{pageof}"_s, 2), QStringLiteral("Página 2 de %1").arg(pages));
    QCOMPARE(doc.expand(u"{printed}"_s, 1), QStringLiteral("Impreso: 02/04/2024 09:05"));
    // {rows} is the whole source's row count, 200, not the rows shown on page 3.
    QCOMPARE(doc.expand(u"{page}/{pages} {rows} {server}:{database} {supervisor} {from}..{to}"_s, 3),
             QStringLiteral("3/%1 200 srv:palvorin ADMIN 01/03/2024..31/03/2024").arg(pages));
    // Unknown fields stay; a value holding braces is not expanded again.
    h.title = QStringLiteral("{pages}");
    // expand substitutes in one pass: {nope} and the lone trailing "{" stay as written, and the
    // title's "{pages}" is not turned into the page count.
    QCOMPARE(ReportDocument(shipped(u"url_00.rtm"_s), data, h).expand(u"{title} {nope} {"_s, 1), QStringLiteral("{pages} {nope} {"));

    // The template's own title wins over the program's.
    ReportTemplate t = shipped(u"url_00.rtm"_s);
    t.title = QStringLiteral("Mi título");
    QCOMPARE(ReportDocument(t, data, header()).expand(u"{title}"_s, 1), QStringLiteral("Mi título"));

    // English labels.
    h = header();
    h.language = 2;
    ReportDocument english(shipped(u"url_00.rtm"_s), data, h);
    QCOMPARE(english.expand(u"{pageof}"_s, 1), QStringLiteral("Page 1 of %1").arg(pages));
    QCOMPARE(english.expand(u"{period}"_s, 1), QStringLiteral("Period: 01/03/2024 - 31/03/2024"));
    QCOMPARE(english.totalsLabel(), QStringLiteral("Total: 200 rows"));

    // No period given: no period text.
    h.from = h.to = QDate();
    // With no from or to date, {period} expands to nothing rather than to a label with blank
    // dates.
    QCOMPARE(ReportDocument(shipped(u"url_00.rtm"_s), data, h).expand(u"{period}"_s, 1), QString());
}

void tst_ReportDocument::totals()
{
    // Durations past a day, an unreadable cell and an empty one.
    const QStringList secs{u"19:26:40"_s, u"25:00:00"_s, u""_s, u"x"_s, u"111:06:40"_s};
    // Eight columns: SEGUNDOS, column 7, reads from secs; column 0 is empty in row 2; every other
    // cell is "v".
    FakeData apps({u"USUARIO"_s, u"EQUIPO"_s, u"VERSION"_s, u"PATH"_s, u"FECHA"_s, u"TIME_START"_s, u"TIME_END"_s, u"SEGUNDOS"_s},
                  {u"Usuario"_s, u"Equipo"_s, u"Nombre"_s, u"Ruta"_s, u"Fecha"_s, u"Inicio"_s, u"Fin"_s, u"Tiempo"_s}, int(secs.size()),
                  [&](int r, int c) { return c == 7 ? secs[r] : c == 0 && r == 2 ? QString() : QStringLiteral("v"); });
    ReportTemplate t = shipped(u"apps_01.rtm"_s);
    // Counting on the first column makes totals[0] the non-empty cells: 5 rows less the empty one
    // gives 4.
    t.columns[0].total = ReportTemplate::Total::Count;
    const ReportDocument doc(t, apps, header());
    const QStringList totals = doc.totals();
    QCOMPARE(totals.size(), 8);
    QCOMPARE(totals[0], QStringLiteral("4"));                                  // non-empty users
    // Only readable durations are summed, 70000 + 90000 + 400000 seconds; the empty cell and "x"
    // are skipped instead of failing the total.
    QCOMPARE(totals[7], ReportDocument::durationText(70000 + 90000 + 400000)); // 155:33:20
    QCOMPARE(totals[7], QStringLiteral("155:33:20"));
    // A column without a total gives an empty string, so totals still holds one entry per column.
    QCOMPARE(totals[1], QString());
    QCOMPARE(doc.totalsLabel(), QStringLiteral("Total: 5 filas"));

    FakeData ranking = rankingData(10);
    // url_00 totals VISITAS only: rows 0 to 9 give 1000 · 10 − 45 = 9955.
    QCOMPARE(ReportDocument(shipped(u"url_00.rtm"_s), ranking, header()).totals(),
             QStringList({QString(), QString(), QString::number(1000 * 10 - 45)}));

    // 3725 seconds is 1 h 2 min 5 s; hours take more than two digits when needed, as 155:33:20
    // above shows.
    QCOMPARE(ReportDocument::durationText(3725), QStringLiteral("01:02:05"));
    QCOMPARE(ReportDocument::durationText(0), QStringLiteral("00:00:00"));
    QCOMPARE(ReportDocument::parseDuration(u"111:06:40"_s).value_or(-1), 400000);
    // Text without hours, minutes and seconds parses to no value.
    QVERIFY(!ReportDocument::parseDuration(u"1:2"_s).has_value());
}

void tst_ReportDocument::columnBinding()
{
    // Report 15 prints from the grid's columns (TYPE, TIME) or the print copy's (EVENTO, HORA).
    FakeData grid({u"EQUIPO"_s, u"TYPE"_s, u"FECHA"_s, u"TIME"_s}, {u"Equipo"_s, u"Evento"_s, u"Fecha"_s, u"Hora"_s}, 3,
                  [](int r, int c) { return QStringLiteral("%1.%2").arg(r).arg(c); });
    // system_03's fields list alternative names, so the grid's TYPE and TIME bind to data columns
    // 1 and 3.
    const ReportDocument doc(shipped(u"system_03.rtm"_s), grid, header());
    QCOMPARE(doc.columns().size(), size_t(4));
    QCOMPARE(doc.columns()[1].dataColumn, 1);
    QCOMPARE(doc.columns()[3].dataColumn, 3);
    QCOMPARE(doc.columns()[1].title, QStringLiteral("Evento"));   // the program's title

    // Unnamed data binds by title; unknown fields print empty; nothing bound: every data column.
    FakeData unnamed({u""_s, u""_s}, {u"POS"_s, u"Otra"_s}, 2, [](int, int) { return QStringLiteral("z"); });
    const ReportDocument byTitle(shipped(u"url_00.rtm"_s), unnamed, header());
    QCOMPARE(byTitle.columns()[0].dataColumn, 0);
    // -1 marks a column bound to no data column; it prints empty and is titled by its template
    // field.
    QCOMPARE(byTitle.columns()[1].dataColumn, -1);
    QCOMPARE(byTitle.columns()[1].title, QStringLiteral("DOMINIO"));
    FakeData other({u"A"_s, u"B"_s, u"C"_s}, {u"a"_s, u"b"_s, u"c"_s}, 2, [](int, int) { return QStringLiteral("z"); });
    // None of A, B or C matches the template, so every data column prints, titled by the source's
    // own titles.
    const ReportDocument fallback(shipped(u"url_00.rtm"_s), other, header());
    QCOMPARE(fallback.columns().size(), size_t(3));
    QCOMPARE(fallback.columns()[2].title, QStringLiteral("c"));

    // Columns wider than the paper are narrowed to fit; hidden ones are left out.
    ReportTemplate wide = shipped(u"url_00.rtm"_s);
    for (auto &c : wide.columns)
        c.widthMm = 500;
    wide.columns[0].visible = false;
    FakeData ranking = rankingData(1);
    const ReportDocument narrowed(wide, ranking, header());
    QCOMPARE(narrowed.columns().size(), size_t(2));
    const auto &last = narrowed.columns().back();
    // Positions are in points: 180 mm is 180 · 72 / 25.4 ≈ 510.24 pt, where the last visible
    // column must end after narrowing.
    QVERIFY(qAbs(last.x + last.width - 180 * 72 / 25.4) < 0.01);
}

// Only the rows of the pages drawn are read; the last page reads all rows once, for totals.
void tst_ReportDocument::lazyPages()
{
    // 100,000 rows cost no memory here, since cells are computed as they are read.
    FakeData data = rankingData(100000);
    QElapsedTimer timer;
    timer.start();
    const ReportDocument doc(shipped(u"url_00.rtm"_s), data, header());
    const int pages = doc.pageCount();
    // The scale is pixels per point, as renderedPage's 1.0 giving a 595 by 842 image shows.
    const QImage first = doc.renderPage(1, 96.0 / 72);
    const qint64 firstMs = timer.elapsed();
    qInfo("100000 rows: %d pages; layout and first page drawn in %lld ms; %lld cells read", pages, firstMs, data.reads);
    // Three columns per row, so this bound allows at most three pages' worth of cells: building
    // the layout and drawing page 1 must not read the whole source.
    QVERIFY(data.reads <= qint64(doc.rowsPerPage()) * 3);
    timer.restart();
    doc.renderPage(pages, 96.0 / 72);
    qInfo("last page with totals: %lld ms", timer.elapsed());
    // The totals column is read once for all 100,000 rows, plus the cells of the pages drawn; a
    // second full read would exceed this bound.
    QVERIFY(data.reads <= qint64(doc.rowsPerPage()) * 6 + 100000);
}

void tst_ReportDocument::renderedPage()
{
    FakeData data = rankingData(30);
    const ReportDocument doc(shipped(u"url_00.rtm"_s), data, header());
    const QImage page = doc.renderPage(1, 1.0);
    QCOMPARE(page.size(), QSize(595, 842));
    // Ink in the header band, in the first rows and in the footer band; white margins.
    auto inked = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    QVERIFY(inked(34, 70));
    QVERIFY(inked(100, 140));
    QVERIFY(inked(790, 808));
    QVERIFY(!inked(0, 30));
    QVERIFY(!inked(812, 842));
}

void tst_ReportDocument::pdfExport()
{
    FakeData data = rankingData(150);
    // Built only for the page count the exported file must match; exportPdf builds its own
    // document from the template name.
    const ReportDocument doc(shipped(u"url_00.rtm"_s), data, header());
    const QString file = m_dir.filePath(u"ranking.pdf"_s);
    exportPdf(file, u"url_00.rtm"_s, data, header());
    QFile pdf(file);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF-"));
    QCOMPARE(pdfPages(bytes), doc.pageCount());

    // The text checks run only where pdftotext is installed; otherwise only the page count is
    // checked.
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (!pdftotext.isEmpty()) {
        QProcess p;
        // "-" sends the text to standard output; -layout keeps each printed line's fields together
        // on one text line.
        p.start(pdftotext, {u"-layout"_s, file, u"-"_s});
        QVERIFY(p.waitForFinished(30000));
        // Ligatures come out as one character ("ﬁ").
        const QString text = QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0xFB01), QLatin1String("fi"));
        // On failure the first 400 characters of the extracted text are printed.
        QVERIFY2(text.contains(QStringLiteral("Página 3 de %1").arg(doc.pageCount())), qPrintable(text.left(400)));
        QVERIFY(text.contains(u"site149.example"_s));
        // The totals band closes the last page and is labelled with the row count.
        QVERIFY(text.contains(u"Total: 150 filas"_s));
        QVERIFY(text.contains(u"138825"_s));   // visits 1000 + 999 + ... + 851
    }

    // No rows: one page, still a valid file.
    FakeData none = rankingData(0);
    // The template name is given without ".rtm" here, and is resolved all the same.
    exportPdf(file, u"url_00"_s, none, header());
    // The QFile is still open from the first read, so open fails; it is then closed and opened
    // again to read the rewritten file.
    QVERIFY(pdf.open(QIODevice::ReadOnly) || (pdf.close(), pdf.open(QIODevice::ReadOnly)));
    QCOMPARE(pdfPages(pdf.readAll()), 1);
}

void tst_ReportDocument::pdfExportErrors()
{
    FakeData data = rankingData(5);
    // A folder that does not exist makes the export throw std::runtime_error.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, exportPdf(m_dir.filePath(u"no/such/dir/x.pdf"_s), u"url_00.rtm"_s, data, header()));
    // An unknown template throws too, and the failed export leaves no file at x.pdf.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, exportPdf(m_dir.filePath(u"x.pdf"_s), u"nonexistent.rtm"_s, data, header()));
    QVERIFY(!QFile::exists(m_dir.filePath(u"x.pdf"_s)));
}

QTEST_MAIN(tst_ReportDocument)
#include "tst_ReportDocument.moc"

/*
 * Tests ReportTemplate, the page and column layout read from .rtm files: every shipped template
 * loads and its columns fill the printable width, serialize and parse or save and load give back
 * an equal template, and each kind of bad input raises a TemplateError naming the file, the line
 * and the setting. Parsing may be given a ReportData source, and then every column's field must
 * name one of its columns. initTestCase must run first, since reportTemplatePath finds shipped
 * templates through the PALVORIN_HOME it sets.
 */
#include "ReportRender.h"
#include "ReportData.h"
#include "ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class tst_ReportTemplate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void shippedTemplatesLoad();
    void roundTrip();
    void badTemplates_data();
    void badTemplates();
    void fieldsNameColumns();
    void unreadableAndHugeFiles();
    void templateNames();
};

namespace {

// A three-column source with no rows, used only for its names and titles; c must be 0 to 2, since
// the lists are indexed directly.
class Columns : public ReportData
{
public:
    int rowCount() const override { return 0; }
    int columnCount() const override { return 3; }
    QString columnTitle(int c) const override { return QStringList{u"Ranking"_s, u"Visitas"_s, u"Dominio"_s}[c]; }
    QString columnName(int c) const override { return QStringList{u"POS"_s, u"VISITAS"_s, u"DOMINIO"_s}[c]; }
    QString text(int, int) const override { return {}; }
};

} // namespace

void tst_ReportTemplate::initTestCase()
{
    qputenv("PALVORIN_HOME", qgetenv("PALVORIN_SOURCE_DIR") + "/data");
}

// Every report of the catalogue has its layout, and each one reads.
void tst_ReportTemplate::shippedTemplatesLoad()
{
    const QStringList names{u"url_00"_s, u"url_01"_s, u"url_02"_s, u"url_03"_s, u"apps_00"_s, u"apps_01"_s, u"apps_02"_s, u"windows_00"_s,
                            u"windows_01"_s, u"printers_00"_s, u"printers_01"_s, u"printers_02"_s, u"system_00"_s, u"system_01"_s,
                            u"system_02"_s, u"system_03"_s};
    for (const QString &name : names) {
        // Names are listed without ".rtm"; it is appended here before resolving.
        const ReportTemplate t = ReportTemplate::load(reportTemplatePath(name + u".rtm"_s));
        QVERIFY2(!t.columns.empty(), qPrintable(name));
        double width = 0;
        for (const auto &c : t.columns)
            width += c.widthMm;
        // The columns fill the printable width exactly: nothing is squeezed on paper.
        QCOMPARE(width, t.pageSizeMm().width() - t.marginLeftMm - t.marginRightMm);
    }
}

void tst_ReportTemplate::roundTrip()
{
    ReportTemplate t;
    // Characters the file format gives meaning to, ";" and "=", and braces used for fields, must
    // all survive the round trip.
    t.title = QStringLiteral("Título con ; y = y {llaves}");
    t.pageSize = QPageSize::Letter;
    t.orientation = QPageLayout::Landscape;
    t.marginLeftMm = 7.25;
    t.marginTopMm = 0;
    t.fontSizePt = 10.5;
    t.zebra = false;
    t.footerCenter = QStringLiteral("{rows} filas");
    t.showTotals = false;
    t.columns.push_back({QStringLiteral("POS"), QString(), 12.5, ReportTemplate::Align::Right,
                         ReportTemplate::Format::Number, ReportTemplate::Total::None, true});
    // "|" separates alternative field names, as fieldsNameColumns and the system_03 binding rely
    // on.
    t.columns.push_back({QStringLiteral("EVENTO|TYPE"), QStringLiteral("Evento ñ"), 80, ReportTemplate::Align::Center,
                         ReportTemplate::Format::Duration, ReportTemplate::Total::Sum, false});
    t.columns.push_back({QStringLiteral("X"), QString(), 1, ReportTemplate::Align::Left, ReportTemplate::Format::Time,
                         ReportTemplate::Total::Count, true});

    // Equality covers every setting and column, so anything lost in serialize or parse fails here.
    const ReportTemplate back = ReportTemplate::parse(t.serialize());
    QVERIFY(back == t);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.rtm"_s);
    t.save(path);
    QVERIFY(ReportTemplate::load(path) == t);
    // Saving over an existing file replaces it whole.
    t.columns.pop_back();
    // The layout now has two columns; loading must not bring back the third saved before.
    t.save(path);
    QVERIFY(ReportTemplate::load(path) == t);

    // Windows-1252 bytes, CRLF and a missing [Totals] section read as well.
    const QByteArray legacy = "[Report]\r\nTitle=Espa\xf1ol\r\n[Column1]\r\nField=A\r\n";
    const ReportTemplate old = ReportTemplate::parse(legacy);
    QCOMPARE(old.title, QStringLiteral("Español"));
    QCOMPARE(old.columns.size(), size_t(1));
    // With no [Totals] section, showTotals keeps its default, true.
    QVERIFY(old.showTotals);
}

void tst_ReportTemplate::badTemplates_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");   // a fragment of the error

    // Most rows start with this section, so the error comes from the one bad setting that follows
    // it.
    const QByteArray head = "[Report]\n";
    QTest::newRow("no report section") << QByteArray("[Column1]\nField=A\n") << "no [Report] section";
    QTest::newRow("empty file") << QByteArray() << "no [Report] section";
    // The explicit length 12 keeps the NUL and the two control bytes a C string would cut off.
    QTest::newRow("binary") << QByteArray("[Report]\n\0\1\2", 12) << "not a text file";
    QTest::newRow("newer format") << head + "Format=2\n" << "format 2 is not supported";
    QTest::newRow("margin text") << head + "MarginLeft=abc\n" << "MarginLeft=\"abc\" is not a number";
    // "nan" must be refused as not a number rather than slipping past the range check.
    QTest::newRow("margin nan") << head + "MarginTop=nan\n" << "is not a number";
    QTest::newRow("margin negative") << head + "MarginTop=-5\n" << "outside 0 to 100";
    // Each margin is within 0 to 100 on its own; together they leave no printable width.
    QTest::newRow("margins fill the page") << head + "MarginLeft=100\nMarginRight=100\n" << "no room to print";
    QTest::newRow("font huge") << head + "FontSize=1e300\n" << "outside 4 to 72";
    QTest::newRow("page size") << head + "PageSize=Napkin\n" << "PageSize=\"Napkin\" is not one of A4";
    QTest::newRow("orientation") << head + "Orientation=Sideways\n" << "is not one of Portrait, Landscape";
    QTest::newRow("zebra") << head + "Zebra=maybe\n" << "is not true or false";
    QTest::newRow("column without field") << head + "[Column1]\nWidth=10\n" << "names no Field";
    QTest::newRow("column width zero") << head + "[Column1]\nField=A\nWidth=0\n" << "Width=0 is outside 1 to 1000";
    QTest::newRow("column align") << head + "[Column1]\nField=A\nAlign=Justify\n" << "Align=\"Justify\"";
    QTest::newRow("column total") << head + "[Column1]\nField=A\nTotal=Average\n" << "Total=\"Average\"";
    QTest::newRow("long title") << head + "Title=" + QByteArray(5000, 'x') + "\n" << "longer than 1000";
    // Lines: the error names the line of the bad value.
    QTest::newRow("value line") << head + "Title=x\n\nFontSize=1e300\n" << "bad.rtm, line 4: [Report] FontSize";
    const QByteArray column = "[Column1]\nField=A\n";
    QTest::newRow("duplicate section") << head + column + "Width=10\n[Header]\nTitle=a\n[column1]\nField=B\n"
                                       << "line 7: [column1] appears again (first at line 2)";
    QTest::newRow("duplicate key") << head + column + "Width=10\nField=B\n" << "line 5: [Column1] Field is set again";
    QTest::newRow("unclosed section") << head + column + "[Column2\nField=B\n" << "line 4: the section header";
    // The file ends inside a line that has no "=" and no newline.
    QTest::newRow("cut in a line") << head + column + "Wid" << "line 4: \"Wid\" is no section";
    QTest::newRow("cut before columns") << head + "FontSize=9\nZebra=true\n" << "no [Column] section";
    QTest::newRow("key before sections") << "Format=1\n" + head + column << "line 1: Format= stands before";

    QByteArray many = head;
    // i runs up to MaxColumns inclusive, one column section more than allowed.
    for (int i = 0; i <= ReportTemplate::MaxColumns; ++i)
        many += "[Column" + QByteArray::number(i) + "]\nField=A\n";
    QTest::newRow("too many columns") << many << "more than 64 columns";
    QByteArray sections = head;
    for (int i = 0; i < 40000; ++i)
        sections += "[s" + QByteArray::number(i) + "]\n";
    // Cut to MaxFileBytes so the size limit does not fire first; the section-count limit must.
    QTest::newRow("too many sections") << sections.left(ReportTemplate::MaxFileBytes) << "more than 72 sections";
}

void tst_ReportTemplate::badTemplates()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
        // The name given is used only in messages, and every error checked must contain it.
        ReportTemplate::parse(bytes, QStringLiteral("bad.rtm"));
        QFAIL("no error");
    } catch (const TemplateError &e) {
        const QString text = QString::fromStdString(e.what());
        QVERIFY2(text.contains(message) && text.contains(u"bad.rtm"_s), qPrintable(text));
    }
}

// Given the report's data, a column must name one of its columns (by name or title).
void tst_ReportTemplate::fieldsNameColumns()
{
    const Columns data;
    const QByteArray bytes = "[Report]\n[Column1]\nField=POS\n[Column2]\nTitle=Visitas\n[Column3]\nField=NOPE|DOMINIO\n";
    // Column2 has no Field and binds through its Title; Column3's first alternative matches
    // nothing, but DOMINIO does.
    QCOMPARE(ReportTemplate::parse(bytes, u"ok.rtm"_s, &data).columns.size(), size_t(3));
    try {
        ReportTemplate::parse(bytes + "[Column4]\nWidth=5\nField=DOMAIN\n", u"bad.rtm"_s, &data);
        QFAIL("no error");
    } catch (const TemplateError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), u"Report template bad.rtm, line 10: [Column4] Field=DOMAIN names no column "
                                              "of this report (its columns: POS, VISITAS, DOMINIO)"_s);
    }
    // Without data (reading a file alone) any name is taken.
    QCOMPARE(ReportTemplate::parse(bytes + "[Column4]\nField=DOMAIN\n", u"x.rtm"_s).columns.size(), size_t(4));
}

void tst_ReportTemplate::unreadableAndHugeFiles()
{
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(TemplateError, ReportTemplate::load(dir.filePath(u"missing.rtm"_s)));

    QFile big(dir.filePath(u"big.rtm"_s));
    QVERIFY(big.open(QIODevice::WriteOnly));
    big.write("[Report]\n; ");
    // The comment line plus MaxFileBytes bytes exceeds the limit, so the file must be refused
    // before any parsing.
    big.write(QByteArray(ReportTemplate::MaxFileBytes, 'x'));
    big.close();
    try {
        ReportTemplate::load(big.fileName());
        QFAIL("no error");
    } catch (const TemplateError &e) {
        QVERIFY2(QString::fromStdString(e.what()).contains(u"larger than"_s), e.what());
    }

    // A folder where the file should be cannot be written.
    ReportTemplate t;
    t.columns.push_back({});
    t.columns.back().field = QStringLiteral("A");
    // A path that names a folder cannot be opened for writing.
    QVERIFY_THROWS_EXCEPTION(TemplateError, t.save(dir.path()));
    // Nor is an invalid layout saved.
    t.marginLeftMm = -1;
    // save checks the layout first: the negative margin is refused before any file is created.
    QVERIFY_THROWS_EXCEPTION(TemplateError, t.save(dir.filePath(u"neg.rtm"_s)));
    QVERIFY(!QFile::exists(dir.filePath(u"neg.rtm"_s)));
}

void tst_ReportTemplate::templateNames()
{
    const QString folder = QDir::cleanPath(qEnvironmentVariable("PALVORIN_SOURCE_DIR") + u"/data/reports/templates"_s);
    // A bare name resolves under data/reports/templates of the home set in initTestCase.
    QCOMPARE(QDir::cleanPath(reportTemplatePath(u"url_00.rtm"_s)), folder + u"/url_00.rtm"_s);
    // ".rtm" is appended when the name lacks it.
    QCOMPARE(QDir::cleanPath(reportTemplatePath(u"url_00"_s)), folder + u"/url_00.rtm"_s);
    // An absolute path is returned unchanged.
    QCOMPARE(reportTemplatePath(u"/tmp/x.rtm"_s), QStringLiteral("/tmp/x.rtm"));
    // A name of spaces only throws instead of resolving to the folder itself.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, reportTemplatePath(u"  "_s));
}

// No GUI application is needed: templates are only read and written here.
QTEST_GUILESS_MAIN(tst_ReportTemplate)
#include "tst_ReportTemplate.moc"

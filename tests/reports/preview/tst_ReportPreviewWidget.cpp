/*
 * Drives the report preview widget, its template designer, printing and the modal preview with
 * synthetic three-column Rows data and a fixed header. initTestCase copies the templates and
 * language files into a temporary program folder, points PALVORIN_HOME at it so the designer
 * writes to copies, and installs a message box interceptor that records each text in m_messages
 * and answers Ok. Tests that open a modal window queue a zero-delay timer before the blocking
 * call; the queued lambda finds the window through activeModalWidget and drives it.
 * designerSaveFailureKeepsDialog copies the url_00.rtm that designerSavesTemplate saved, so it
 * relies on running after it.
 */
#include "ReportDocument.h"
#include "ReportPreview.h"
#include "ReportPreviewWidget.h"
#include "TFrmDesigner.h"

#include "ui/MessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Row r shows position r + 1, visits rows − r and domain "host<r>.example": Rows(3) gives
// 1|3|host0.example down to 3|1|host2.example, with visits descending.
class Rows : public ReportData
{
public:
    explicit Rows(int rows) : m_rows(rows) {}
    int rowCount() const override { return m_rows; }
    int columnCount() const override { return 3; }
    // Titles and names come in the same order, so column c of each list describes the same field.
    QString columnTitle(int c) const override { return QStringList{u"Ranking"_s, u"Visitas"_s, u"Dominio"_s}[c]; }
    QString columnName(int c) const override { return QStringList{u"POS"_s, u"VISITAS"_s, u"DOMINIO"_s}[c]; }
    QString text(int r, int c) const override
    {
        // The texts are computed on request, so 100000 rows cost no memory until a page asks for
        // them.
        return c == 0 ? QString::number(r + 1) : c == 1 ? QString::number(m_rows - r) : QStringLiteral("host%1.example").arg(r);
    }

private:
    int m_rows;
};

ReportHeader header()
{
    ReportHeader h;
    h.title = QStringLiteral("Ranking");
    // A one-day range: the start and end dates are the same.
    h.from = h.to = QDate(2024, 5, 6);
    return h;
}

template<class T>
T *child(QWidget *w, const char *name)
{
    // Lookup is by object name among all descendants, not only direct children.
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qWarning("no %s", name);
    return c;
}

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    // Copies the files of the top folder only; subfolders are not followed, and QFile::copy leaves
    // an existing target file in place.
    for (const QFileInfo &f : QDir(from).entryInfoList(QDir::Files))
        QFile::copy(f.filePath(), to + u"/"_s + f.fileName());
}

} // namespace

class tst_ReportPreviewWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void firstPageOf100000Rows();
    void zoom();
    void navigation();
    void designerSavesTemplate();
    void designerSaveFailureKeepsDialog();
    void printRange();
    void modalPreviewAndErrors();
    void englishTexts();

private:
    // Deleted with the test object, so the written templates and config last for the whole test
    // case.
    QTemporaryDir m_home;
    // Collects the text of every message box the interceptor catches.
    QStringList m_messages;
};

void tst_ReportPreviewWidget::initTestCase()
{
    // A program folder of our own: the designer writes its templates.
    const QString source = qEnvironmentVariable("PALVORIN_SOURCE_DIR") + u"/data"_s;
    copyTree(source + u"/reports/templates"_s, m_home.filePath(u"reports/templates"_s));
    copyTree(source + u"/language"_s, m_home.filePath(u"language"_s));
    // Set before any widget is made, so every template and language lookup below uses the copies.
    qputenv("PALVORIN_HOME", m_home.path().toUtf8());
    MessageBoxes::setInterceptor([this](MessageBoxes::Icon, const QString &, const QString &text) {
        m_messages << text;
        // Answering Ok at once keeps message boxes from blocking the test.
        return MessageBoxes::Answer::Ok;
    });
}

void tst_ReportPreviewWidget::firstPageOf100000Rows()
{
    ReportPreviewWidget preview;
    preview.resize(800, 900);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QElapsedTimer timer;
    timer.start();
    preview.setReport(u"url_00.rtm"_s, std::make_shared<Rows>(100000), header());
    QWidget *viewer = child<QWidget>(&preview, "Viewer");
    // repaint paints at once, so the timings include drawing the page and not only building it.
    viewer->repaint();
    const qint64 first = timer.elapsed();
    timer.restart();
    QTest::mouseClick(child<QToolButton>(&preview, "BtnLast"), Qt::LeftButton);
    viewer->repaint();
    const qint64 last = timer.elapsed();
    // The timings are printed only; the checks are the page count and the last page being reached.
    qInfo("preview of 100000 rows: first page shown in %lld ms, last page (with totals) in %lld ms, %d pages", first,
          last, preview.pageCount());
    QCOMPARE(preview.currentPage(), preview.pageCount());
    QVERIFY(preview.pageCount() > 1000);
}

void tst_ReportPreviewWidget::zoom()
{
    ReportPreviewWidget preview;
    preview.resize(700, 800);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // The template name is given here without its ".rtm" extension.
    preview.setReport(u"url_00"_s, std::make_shared<Rows>(10), header());
    auto *box = child<QLineEdit>(&preview, "mskPreviewPercentage");
    auto *menu = child<QToolButton>(&preview, "BtnZoom")->menu();
    auto action = [&](const char *name) { return menu->findChild<QAction *>(QLatin1String(name)); };

    // Initially the whole page; the box shows the zoom in use.
    const int whole = preview.zoomPercent();
    // The initial whole-page zoom for this window size lies between 10 and 100 percent.
    QVERIFY(whole > 10 && whole < 100);
    QCOMPARE(box->text(), QStringLiteral("%1 %").arg(whole));

    action("Ancho")->trigger();
    QVERIFY(preview.zoomPercent() > whole);
    action("N100")->trigger();
    QCOMPARE(preview.zoomPercent(), 100);
    action("Toda")->trigger();
    QCOMPARE(preview.zoomPercent(), whole);

    struct Case { QString typed; int zoom; };
    // Empty text and " %" give 100; 999 is limited to 500 and 5 is raised to 10; the box is always
    // rewritten as "<n> %".
    for (const Case &c : {Case{u"250"_s, 250}, Case{u""_s, 100}, Case{u" %"_s, 100}, Case{u"999"_s, 500}, Case{u"5 %"_s, 10}}) {
        box->setText(c.typed);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(preview.zoomPercent(), c.zoom);
        QCOMPARE(box->text(), QStringLiteral("%1 %").arg(c.zoom));
    }
    // Letters never reach the box.
    box->clear();
    // Only digits are accepted: the 'a' is dropped.
    QTest::keyClicks(box, u"1a2"_s);
    QCOMPARE(box->text(), QStringLiteral("12"));
}

void tst_ReportPreviewWidget::navigation()
{
    ReportPreviewWidget preview;
    preview.show();
    auto *first = child<QToolButton>(&preview, "BtnFirst");
    auto *previous = child<QToolButton>(&preview, "BtnPrevious");
    auto *next = child<QToolButton>(&preview, "BtnNext");
    auto *last = child<QToolButton>(&preview, "BtnLast");
    auto *number = child<QSpinBox>(&preview, "edPageNumber");
    // No report yet: nothing to page through or design.
    QVERIFY(!next->isEnabled() && !child<QToolButton>(&preview, "BtnDesign")->isEnabled());
    QCOMPARE(preview.currentPage(), 0);

    preview.setReport(u"url_00.rtm"_s, std::make_shared<Rows>(200), header());
    const int pages = preview.pageCount();
    // 200 rows need at least four pages; on page 1, first and previous are off.
    QVERIFY(pages >= 4);
    QCOMPARE(preview.currentPage(), 1);
    QVERIFY(!first->isEnabled() && !previous->isEnabled() && next->isEnabled() && last->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(preview.currentPage(), 2);
    QTest::mouseClick(last, Qt::LeftButton);
    QCOMPARE(preview.currentPage(), pages);
    QVERIFY(!next->isEnabled() && !last->isEnabled());
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(preview.currentPage(), pages - 1);
    QCOMPARE(number->value(), pages - 1);
    QTest::mouseClick(first, Qt::LeftButton);
    QCOMPARE(preview.currentPage(), 1);
    // Setting the spin box jumps straight to that page.
    number->setValue(3);
    QCOMPARE(preview.currentPage(), 3);

    // A new report starts again at page 1; clearing empties the viewer.
    preview.setReport(u"url_00.rtm"_s, std::make_shared<Rows>(3), header());
    // Three rows fit on a single page, and a new report starts again at page 1.
    QCOMPARE(preview.currentPage(), 1);
    QCOMPARE(preview.pageCount(), 1);
    preview.clearReport();
    QCOMPARE(preview.pageCount(), 0);
}

void tst_ReportPreviewWidget::designerSavesTemplate()
{
    const QString path = m_home.filePath(u"reports/templates/system_03.rtm"_s);
    ReportPreviewWidget preview;
    preview.show();
    auto data = std::make_shared<Rows>(0);
    // A template whose columns are not this data's is refused with the file, the line and
    // the column; the preview stays as it was.
    try {
        // Rows(0) has other columns than system_03.rtm names; the error text names the file, the
        // line and the column.
        preview.setReport(u"system_03.rtm"_s, data, header());
        QFAIL("a template naming other columns was accepted");
    } catch (const TemplateError &e) {
        const QString text = QString::fromUtf8(e.what());
        QVERIFY2(text.contains(u"system_03.rtm, line "_s) && text.contains(u"names no column"_s), qPrintable(text));
    }
    // No report was shown before, so none is shown after the refusal.
    QVERIFY(!preview.hasReport());
    preview.setReport(u"url_00.rtm"_s, std::make_shared<Rows>(120), header());
    const int portraitPages = preview.pageCount();
    QSignalSpy saved(&preview, &ReportPreviewWidget::templateSaved);

    bool driven = false;
    // Queued before the click: the click opens the designer modally and blocks, and the lambda
    // runs inside the dialog's event loop.
    QTimer::singleShot(0, this, [&] {
        auto *designer = qobject_cast<TFrmDesigner *>(QApplication::activeModalWidget());
        QVERIFY(designer);
        QCOMPARE(designer->windowTitle(), QStringLiteral("Template"));
        // Index 1 is the landscape orientation.
        child<QComboBox>(designer, "cmbOrientation")->setCurrentIndex(1);
        child<QDoubleSpinBox>(designer, "edMarginLeft")->setValue(20);
        auto *grid = child<QTableWidget>(designer, "GridColumns");
        QCOMPARE(grid->rowCount(), 3);
        // In url_00.rtm the domain is the grid's second row and visits the third; column 0 holds
        // the visible check, 2 the title and 3 the width spin box.
        QCOMPARE(grid->item(1, 2)->text(), QStringLiteral("Dominio"));   // the program's title shown
        grid->item(0, 0)->setCheckState(Qt::Unchecked);                    // hide the ranking
        grid->item(2, 2)->setText(QStringLiteral("Número de visitas"));
        static_cast<QDoubleSpinBox *>(grid->cellWidget(2, 3))->setValue(33.5);
        grid->setCurrentCell(2, 1);
        // Moving row 2 up puts visits in the second place, as the saved file checked below shows.
        QTest::mouseClick(child<QPushButton>(designer, "BtnUp"), Qt::LeftButton);   // visits before domains
        QTest::mouseClick(child<QPushButton>(designer, "BtnSave"), Qt::LeftButton);
        driven = true;
    });
    QTest::mouseClick(child<QToolButton>(&preview, "BtnDesign"), Qt::LeftButton);
    QVERIFY(driven);
    // One templateSaved signal, and no message box was raised.
    QCOMPARE(saved.count(), 1);
    QVERIFY(m_messages.isEmpty());

    const ReportTemplate back = ReportTemplate::load(m_home.filePath(u"reports/templates/url_00.rtm"_s));
    QCOMPARE(back.orientation, QPageLayout::Landscape);
    QCOMPARE(back.marginLeftMm, 20.0);
    QCOMPARE(back.columns.size(), size_t(3));
    QVERIFY(!back.columns[0].visible);
    QCOMPARE(back.columns[1].field, QStringLiteral("VISITAS"));
    QCOMPARE(back.columns[1].title, QStringLiteral("Número de visitas"));
    QCOMPARE(back.columns[1].widthMm, 33.5);
    QCOMPARE(back.columns[2].field, QStringLiteral("DOMINIO"));
    QVERIFY(back.columns[2].title.isEmpty());   // unchanged titles follow the program's language
    // The preview shows the new layout at once.
    QVERIFY(preview.pageCount() > portraitPages);
    // Only visible columns reach the document: two of the three, with the hidden ranking left out.
    QCOMPARE(preview.document()->columns().size(), size_t(2));
    QCOMPARE(preview.document()->columns()[0].title, QStringLiteral("Número de visitas"));
    Q_UNUSED(path)
}

void tst_ReportPreviewWidget::designerSaveFailureKeepsDialog()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"t"_s);
    QDir().mkpath(folder);
    // This is the template designerSavesTemplate saved in landscape.
    QFile::copy(m_home.filePath(u"reports/templates/url_00.rtm"_s), folder + u"/url_00.rtm"_s);
    ReportPreviewWidget preview;
    preview.setReport(folder + u"/url_00.rtm"_s, std::make_shared<Rows>(5), header());
    // The folder turns into a file: the save cannot happen.
    QVERIFY(QDir(folder).removeRecursively());
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    m_messages.clear();
    bool stillOpen = false;
    QTimer::singleShot(0, this, [&] {
        auto *designer = qobject_cast<TFrmDesigner *>(QApplication::activeModalWidget());
        QVERIFY(designer);
        QTest::mouseClick(child<QPushButton>(designer, "BtnSave"), Qt::LeftButton);
        // Read right after the failed save: the dialog is still open; reject then closes it so
        // openDesigner returns.
        stillOpen = designer->isVisible();
        designer->reject();
    });
    preview.openDesigner();
    QVERIFY(stillOpen);
    // Exactly one message, the write error, reaches the interceptor.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages[0].contains(u"Cannot write the report template"_s), qPrintable(m_messages[0]));
    // The document keeps the template as loaded, landscape from the earlier save.
    QCOMPARE(preview.document()->layoutTemplate().orientation, QPageLayout::Landscape);
}

// The printer path prints the chosen range on the template's paper.
void tst_ReportPreviewWidget::printRange()
{
    Rows data(300);
    const ReportDocument doc(ReportTemplate::load(reportTemplatePath(u"url_01"_s)), data, header());
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(u"p.pdf"_s));
    // Pages 2 to 3 of the 300-row document.
    printReport(doc, printer, 2, 3);
    QFile pdf(dir.filePath(u"p.pdf"_s));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // Each "/Type /Pages" also matches "/Type /Page", so those matches are subtracted to count the
    // pages alone.
    const qsizetype pages = bytes.count("/Type /Page") - bytes.count("/Type /Pages");
    QCOMPARE(pages, qsizetype(2));
    // 842 points is the long side of A4, here as the page width.
    QVERIFY(bytes.contains("/MediaBox [0 0 842"));   // A4 landscape
}

void tst_ReportPreviewWidget::modalPreviewAndErrors()
{
    Rows data(150);
    // The page count of a document built directly is compared with the one the modal preview
    // shows.
    const int pages = ReportDocument(ReportTemplate::load(reportTemplatePath(u"url_00"_s)), data, header()).pageCount();
    QVERIFY(pages > 1);
    bool shown = false;
    QTimer::singleShot(0, this, [&] {
        QWidget *window = QApplication::activeModalWidget();
        QVERIFY(window);
        QCOMPARE(window->objectName(), QStringLiteral("FrmPreview"));
        shown = window->findChild<ReportPreviewWidget *>()->pageCount() == pages;
        window->close();
    });
    // Blocks until the queued lambda closes the window.
    previewReport(nullptr, u"url_00.rtm"_s, data, header());
    QVERIFY(shown);

    // A missing or bad template fails before any window shows.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, previewReport(nullptr, u"missing.rtm"_s, data, header()));
    ReportPreviewWidget preview;
    preview.setReport(u"url_00.rtm"_s, std::make_shared<Rows>(5), header());
    QFile bad(m_home.filePath(u"reports/templates/bad.rtm"_s));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // A negative font size makes this template invalid.
    bad.write("[Report]\nFontSize=-1\n");
    bad.close();
    QVERIFY_THROWS_EXCEPTION(TemplateError, preview.setReport(u"bad.rtm"_s, std::make_shared<Rows>(5), header()));
    // The failed load leaves the five-row report shown before, on its one page.
    QVERIFY(preview.hasReport());   // the report shown before stays
    QCOMPARE(preview.pageCount(), 1);
}

void tst_ReportPreviewWidget::englishTexts()
{
    QDir().mkpath(m_home.filePath(u"database"_s));
    QFile config(m_home.filePath(u"database/config.ini"_s));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // With this config the texts below are expected in English; the widget reads it when it is
    // created after the write.
    config.write("[Language]\nLanguage=2\n");
    config.close();
    ReportPreviewWidget preview;
    QCOMPARE(child<QToolButton>(&preview, "BtnNext")->toolTip(), QStringLiteral("Next page"));
    QCOMPARE(child<QToolButton>(&preview, "BtnZoom")->menu()->findChild<QAction *>(u"Toda"_s)->text(), QStringLiteral("&Whole page"));
    Rows data(1);
    ReportTemplate t = ReportTemplate::load(reportTemplatePath(u"url_00"_s));
    const ReportDocument doc(t, data, header());
    // {pageof} expands to the page number and the page count.
    QCOMPARE(doc.expand(u"{pageof}"_s, 1), QStringLiteral("Page 1 of 1"));
    TFrmDesigner designer(nullptr, t, QString(), &data);
    QCOMPARE(child<QPushButton>(&designer, "BtnSave")->text(), QStringLiteral("&Save"));
    QCOMPARE(child<QComboBox>(&designer, "cmbOrientation")->itemText(1), QStringLiteral("Landscape"));
    QCOMPARE(designer.windowTitle(), QStringLiteral("Template"));
    // Removed so the config does not stay in the program folder.
    QVERIFY(config.remove());
}

QTEST_MAIN(tst_ReportPreviewWidget)
#include "tst_ReportPreviewWidget.moc"

/*
 * Qt Test cases for the TFrmMen conversation window. Each test builds a window from a number, a
 * machine name, a user name and a last argument, then drives it through MostrarRecibido,
 * EnviarMensaje, ConfirmarEnviado, setFontChooser, its buttons and the Escape key. The checks
 * cover the transcript in EditUp, the compose box EditDown, the emitted enviar signal and the
 * splitter layout. init builds a new ProgramFolderFixture before every test and cleanup destroys
 * it afterwards, so no test sees the fixture of another.
 */
#include "ConversationFixture.h"
#include "RoundedBox.h"
#include "TFrmMen.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Returns a block of the EditUp transcript by its number. The tests count blocks as alternating
// header and message lines, so block 0 is the first header and block 1 its message.
QTextBlock block(const TFrmMen &window, int number)
{
    return child<QTextEdit>(&window, "EditUp")->document()->findBlockByNumber(number);
}

// Only the format of the first fragment is read, so formatting that changes later in the same line
// goes unchecked.
QTextCharFormat charsOf(const QTextBlock &block)
{
    return block.begin().fragment().charFormat();
}

} // namespace

class tst_TFrmMen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_home;

private Q_SLOTS:
    // Runs before every test function, and replacing the pointer destroys the previous fixture
    // before the new one is in use.
    void init() { m_home = std::make_unique<ProgramFolderFixture>(); }
    void cleanup() { m_home.reset(); }

    void window()
    {
        // The title puts the machine name, two spaces and the user name in parentheses with a
        // leading space, as "PC04  ( ana)".
        TFrmMen w(4, u"PC04"_s, u"ana"_s, 1);
        QCOMPARE(w.windowTitle(), QStringLiteral("PC04  ( ana)"));
        QCOMPARE(w.width(), 289);
        QCOMPARE(w.minimumWidth(), 289);
        // Equal minimum and maximum sizes pin the window to one size.
        QCOMPARE(w.maximumSize(), w.minimumSize());   // the user cannot resize it
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!w.parentWidget());
        QCOMPARE(w.palette().color(QPalette::Window), QColor(212, 223, 244));
        QVERIFY(child<QLabel>(&w, "lbl_ID")->font().bold());
        QCOMPARE(child<QLabel>(&w, "Label1")->palette().color(QPalette::WindowText), QColor(0, 64, 128));
        auto *edit = child<QPlainTextEdit>(&w, "EditDown");
        QVERIFY(edit->font().bold());
        QCOMPARE(edit->palette().color(QPalette::Text), QColor(0, 0, 255));
        QCOMPARE(child<QPushButton>(&w, "BtnFont")->text(), QStringLiteral("&Fuente"));
        // A user name is shown as it is, never as markup.
        TFrmMen odd(4, u"PC04"_s, u"<i>x</i>"_s, 1);
        // The markup tags in this user name would be rendered by a rich-text label, so PlainText
        // is what keeps them visible as written.
        QCOMPARE(child<QLabel>(&odd, "lbl_ID")->textFormat(), Qt::PlainText);
    }

    void transcriptFormat()
    {
        // Each transcript entry is a header line ("Recibido", "Enviando" or "Enviado") followed by
        // its message line; lines() pairs each header with its text.
        TFrmMen w(1, u"PC01"_s, u"ana"_s, 1);
        w.MostrarRecibido(u"hola"_s);
        w.EnviarMensaje(u"adios"_s);
        // Sent once a reply has carried it to the agent, and not before.
        QCOMPARE(transcript(&w), lines({{u"Recibido"_s, u"hola"_s}, {u"Enviando"_s, u"adios"_s}}));
        // Confirming with the same text turns the "Enviando" header into "Enviado" without moving
        // the line.
        w.ConfirmarEnviado(u"adios"_s);
        QCOMPARE(transcript(&w), lines({{u"Recibido"_s, u"hola"_s}, {u"Enviado"_s, u"adios"_s}}));

        const QFont composeFont = child<QPlainTextEdit>(&w, "EditDown")->font();
        // Blocks 0 and 2 are headers: no left margin, grey 128,128,128, the window's font family
        // and not bold.
        for (int header : {0, 2}) {
            const QTextBlock b = block(w, header);
            QCOMPARE(b.blockFormat().leftMargin(), 0.0);
            QCOMPARE(charsOf(b).foreground().color(), QColor(128, 128, 128));
            QCOMPARE(charsOf(b).font().family(), w.font().family());
            QVERIFY(!charsOf(b).font().bold());
        }
        // The message indent is 10 points converted to pixels at the edit's logical DPI; at 96 dpi
        // that is 10 * 96 / 72 ≈ 13.33 pixels.
        const qreal indent = 10 * child<QTextEdit>(&w, "EditUp")->logicalDpiX() / 72.0;
        for (int message : {1, 3}) {
            const QTextBlock b = block(w, message);
            QCOMPARE(b.blockFormat().leftMargin(), indent);
            QCOMPARE(charsOf(b).foreground().color(), QColor(0, 0, 255));
            // Message lines take the bold flag and point size of the compose font, which the
            // window test shows is bold.
            QCOMPARE(charsOf(b).font().bold(), composeFont.bold());
            QCOMPARE(charsOf(b).font().pointSize(), composeFont.pointSize());
        }

        // After BtnClear the transcript is empty and the next line starts again at block 0.
        child<QPushButton>(&w, "BtnClear")->click();
        QVERIFY(transcript(&w).isEmpty());
        w.MostrarRecibido(u"otra"_s);
        QCOMPARE(transcript(&w), lines({{u"Recibido"_s, u"otra"_s}}));
    }

    // Each confirmation marks the oldest waiting line with its text, whatever came after it.
    void sentLinesConfirmedInOrder()
    {
        TFrmMen w(1, u"PC01"_s, u"ana"_s, 1);
        // Non-ASCII and multi-line texts check that matching uses the whole text, line break
        // included.
        const QString si = QString::fromUtf8("sí");
        const QString dos = QString::fromUtf8("dos\nlíneas");
        w.EnviarMensaje(si);
        w.MostrarRecibido(u"vale"_s);
        w.EnviarMensaje(dos);
        w.EnviarMensaje(si);
        // Only the first waiting "sí" is marked; the later "sí" still shows "Enviando".
        w.ConfirmarEnviado(si);
        QCOMPARE(transcript(&w), lines({{u"Enviado"_s, si}, {u"Recibido"_s, u"vale"_s}, {u"Enviando"_s, dos}, {u"Enviando"_s, si}}));
        // This "sí" is confirmed ahead of "dos", so matching goes by text and not by the order in
        // which lines wait.
        w.ConfirmarEnviado(si);
        w.ConfirmarEnviado(dos);
        w.ConfirmarEnviado(si);   // nothing of it waits any more
        QCOMPARE(transcript(&w), lines({{u"Enviado"_s, si}, {u"Recibido"_s, u"vale"_s}, {u"Enviado"_s, dos}, {u"Enviado"_s, si}}));

        // Cleared lines are not confirmed into the lines written after them.
        w.EnviarMensaje(u"uno"_s);
        child<QPushButton>(&w, "BtnClear")->click();
        w.EnviarMensaje(u"dos"_s);
        w.ConfirmarEnviado(u"uno"_s);
        // The cleared "uno" finds no waiting line, and "dos" keeps its "Enviando" header.
        QCOMPARE(transcript(&w), lines({{u"Enviando"_s, u"dos"_s}}));
    }

    void fontAppliesToLaterLines()
    {
        TFrmMen w(1, u"PC01"_s, u"ana"_s, 1);
        w.MostrarRecibido(u"antes"_s);
        QFont offered;
        QWidget *dialogParent = nullptr;
        bool accept = true;
        // The chooser stands in for the font dialog: it gets the parent and the current compose
        // font, and returning nullopt acts as a cancelled choice.
        w.setFontChooser([&](QWidget *parent, const QFont &current) -> std::optional<QFont> {
            offered = current;
            dialogParent = parent;
            QFont chosen(QStringLiteral("Serif"), 14);
            chosen.setItalic(true);
            return accept ? std::optional<QFont>(chosen) : std::nullopt;
        });
        child<QPushButton>(&w, "BtnFont")->click();
        QVERIFY(offered.bold());   // the dialog starts from the compose font
        QCOMPARE(dialogParent, &w);   // and stays above the always-on-top window
        w.MostrarRecibido(u"despues"_s);
        w.EnviarMensaje(u"mio"_s);
        // Block 1 was written before the change and keeps its old font; blocks 3 and 5 are the
        // received and sent messages after it, in italic at 14 points.
        QVERIFY(!charsOf(block(w, 1)).font().italic());
        QVERIFY(charsOf(block(w, 3)).font().italic());
        QCOMPARE(charsOf(block(w, 3)).font().pointSize(), 14);
        QVERIFY(charsOf(block(w, 5)).font().italic());
        QVERIFY(!charsOf(block(w, 4)).font().italic());   // headers keep the window's font

        // A refused choice leaves the compose font at the 14 points picked before, and the window
        // stays on top.
        accept = false;
        child<QPushButton>(&w, "BtnFont")->click();
        QCOMPARE(child<QPlainTextEdit>(&w, "EditDown")->font().pointSize(), 14);
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    }

    void sendHandsOnTheLine()
    {
        TFrmMen w(1, u"PC01"_s, u"ana"_s, 1);
        // The spy records every emission of enviar together with its arguments.
        QSignalSpy sent(&w, &TFrmMen::enviar);
        auto *edit = child<QPlainTextEdit>(&w, "EditDown");
        // Text made only of spaces is not sent.
        edit->setPlainText(u"   "_s);
        child<QPushButton>(&w, "BtnOK")->click();
        QCOMPARE(sent.count(), 0);
        QCOMPARE(edit->toPlainText(), QStringLiteral("   "));   // the button alone leaves it
        edit->setPlainText(u"dos\nlineas"_s);
        child<QPushButton>(&w, "BtnOK")->click();
        QCOMPARE(sent.count(), 1);
        // The signal carries the text with its line break, then the machine name, then the user
        // name.
        QCOMPARE(sent.at(0), (QVariantList{u"dos\nlineas"_s, u"PC01"_s, u"ana"_s}));
        // A successful send empties the compose box.
        QVERIFY(edit->toPlainText().isEmpty());
    }

    void escapeHidesAndKeepsTheTranscript_data()
    {
        // Each row names the widget that has focus when Escape is pressed.
        QTest::addColumn<QString>("focus");
        QTest::newRow("compose box") << "EditDown";
        QTest::newRow("transcript") << "EditUp";
        QTest::newRow("button") << "BtnClear";
    }
    void escapeHidesAndKeepsTheTranscript()
    {
        QFETCH(QString, focus);
        TFrmMen w(1, u"PC01"_s, u"ana"_s, 1);
        w.MostrarRecibido(u"hola"_s);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The window must be shown and active so that setFocus actually gives focus to the target.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *target = w.findChild<QWidget *>(focus);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        // Escape only hides the window; the transcript stays as it was.
        QVERIFY(!w.isVisible());
        QCOMPARE(transcript(&w), lines({{u"Recibido"_s, u"hola"_s}}));
    }

    void resizingFollowsTheSplitter_data()
    {
        QTest::addColumn<int>("upper");
        // -1 keeps the splitter's initial sizes; every other row sets the upper pane to that
        // height and gives the rest to the lower pane.
        QTest::newRow("initial") << -1;
        QTest::newRow("upper grows") << 290;
        QTest::newRow("upper at its minimum") << 200;
        // 150 asks for less than the upper minimum and 320 leaves too little for the lower one;
        // the checks below require at least 200 and 125 all the same.
        QTest::newRow("below the minimum") << 150;
        QTest::newRow("lower below its minimum") << 320;
    }
    void resizingFollowsTheSplitter()
    {
        QFETCH(int, upper);
        TFrmMen w(1, u"PC01"_s, u"ana"_s, 1);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *splitter = child<QSplitter>(&w, "Splitter");
        // The total height of both panes stays fixed, so choosing the upper height also sets the
        // lower one as total - upper.
        const int total = splitter->sizes().at(0) + splitter->sizes().at(1);
        if (upper >= 0)
            splitter->setSizes({upper, total - upper});
        // Processing events lets the new sizes reach the panels and their children before any
        // geometry is read.
        QCoreApplication::processEvents();

        auto *panelUp = child<QWidget>(&w, "PanelUp");
        auto *panelDown = child<QWidget>(&w, "PanelDown");
        QVERIFY(panelUp->height() >= 200);
        QVERIFY(panelDown->height() >= 125);
        if (upper < 0)
            QCOMPARE(panelDown->height(), 165);

        const QRect shapeUp = child<RoundedBox>(&w, "ShapeUp")->geometry();
        const QRect editUp = child<QTextEdit>(&w, "EditUp")->geometry();
        const int shape4Top = child<RoundedBox>(&w, "Shape4")->y();
        // ShapeUp reaches from its own top down to the top of Shape4. Inside it, EditUp starts 6
        // pixels lower and is 10 shorter, which leaves 4 pixels at the bottom.
        QCOMPARE(shapeUp.height(), panelUp->height() - shape4Top - shapeUp.top());
        QCOMPARE(editUp.height(), shapeUp.height() - 10);
        QCOMPARE(editUp.top(), shapeUp.top() + 6);

        const QRect shapeDown = child<RoundedBox>(&w, "ShapeDown")->geometry();
        const QRect editDown = child<QPlainTextEdit>(&w, "EditDown")->geometry();
        // ShapeDown stops 10 pixels above the bottom of its panel, and EditDown sits inside it
        // with the same 6 and 4 pixel insets.
        QCOMPARE(shapeDown.height(), panelDown->height() - shapeDown.top() - 10);
        QCOMPARE(editDown.height(), shapeDown.height() - 10);
        QCOMPARE(editDown.top(), shapeDown.top() + 6);
        // Boxes span the panel less their margins; buttons keep to the right edge.
        QCOMPARE(shapeUp.width(), panelUp->width() - 2 * TFrmMen::Margin);
        QVERIFY(child<QPushButton>(&w, "BtnOK")->geometry().right() < shapeDown.right());
    }
};

// QTEST_MAIN gives the widget tests an application object to run in.
QTEST_MAIN(tst_TFrmMen)
#include "tst_TFrmMen.moc"

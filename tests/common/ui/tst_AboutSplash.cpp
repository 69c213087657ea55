/*
 * Tests the about box and the splash window under a PalvorinApplication whose message boxes never
 * appear: main installs an interceptor that answers Ok to every message and keeps the text of each
 * error-icon message in one shared list. init points PALVORIN_HOME at the source tree's data
 * folder and empties that list before every test, so a test that wants another program folder must
 * set the variable again after init, as aboutWithoutPicture does. The about box tests cover its
 * caption and labels per language, its fixed size, the three ways it closes and a missing picture.
 * The splash test covers its window flags, its size and how it is freed through closeCurrent.
 */
#include "lang/WindowLanguage.h"
#include "ui/MessageBoxes.h"
#include "ui/PalvorinApplication.h"
#include "ui/TFrmAcercade.h"
#include "ui/TFrmSplash.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// What the program's general error handler (PalvorinApplication::notify) showed.
struct ShownErrors
{
    // Error texts in the order they were shown; main's interceptor appends only messages with the
    // Error icon.
    QStringList errors;
};

// The list is a function-local static, created on the first call and kept until exit, so the
// interceptor and the tests share one instance.
ShownErrors *app()
{
    static ShownErrors shown;
    return &shown;
}

QByteArray sourceData()
{
    // If PALVORIN_SOURCE_DIR is unset, qgetenv returns an empty array and the result is just
    // "/data".
    return qgetenv("PALVORIN_SOURCE_DIR") + "/data";
}

QString labelText(const QWidget *window, const char *name)
{
    const auto *label = window->findChild<QLabel *>(QLatin1String(name));
    // A missing label yields "<no name>" rather than a null dereference, so a QCOMPARE fails and
    // shows which label was absent.
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

} // namespace

class tst_AboutSplash : public QObject
{
    Q_OBJECT

    QTemporaryDir m_empty;   // a program folder without pictures or language files

private Q_SLOTS:
    void init()
    {
        // Runs before each test function; a test that needs a different folder must overwrite the
        // variable after this.
        qputenv("PALVORIN_HOME", sourceData());
        app()->errors.clear();
    }

    void aboutCaptionAndVersion_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("comp");
        // Language 1 is the Spanish row and 2 the English one; the build label text differs
        // between them, including the blank before the colon.
        QTest::newRow("Spanish") << 1 << QString::fromUtf8("Acerca de Palvorin 2009: supervisión de puestos")
                                 << QString::fromUtf8("Compilación :");
        QTest::newRow("English") << 2 << "About Palvorin 2009: workstation supervision" << "Build:";
    }
    void aboutCaptionAndVersion()
    {
        QFETCH(int, language);
        QFETCH(QString, caption);
        QFETCH(QString, comp);
        TFrmAcercade box(language);
        QCOMPARE(box.pictureError(), QString());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.windowTitle(), caption);
        QCOMPARE(labelText(&box, "lbl_comp"), comp);
        // PALVORIN_VERSION is pasted between the literal parentheses at compile time, so it must
        // expand to a string literal.
        QCOMPARE(labelText(&box, "lbl_version"), QStringLiteral("(" PALVORIN_VERSION ")"));
        // The version must be three dot-separated numbers inside parentheses, for example
        // "(1.4.0)".
        QVERIFY(QRegularExpression(QStringLiteral(R"(^\(\d+\.\d+\.\d+\)$)")).match(labelText(&box, "lbl_version")).hasMatch());
        QCOMPARE(labelText(&box, "lbl_info"), QString());
        QCOMPARE(box.size(), QSize(460, 280));
        QVERIFY(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Equal minimum and maximum sizes mean the box cannot be resized.
        QCOMPARE(box.minimumSize(), box.maximumSize());

        // The caption is composed again each time the box is shown.
        box.hide();
        // 3 - language swaps the two languages: 1 becomes 2 and 2 becomes 1.
        box.language()->setLanguage(3 - language);
        box.show();
        // A different title after hiding and showing again shows that the caption is rebuilt on
        // show, not once in the constructor.
        QVERIFY(box.windowTitle() != caption);
        QVERIFY(app()->errors.isEmpty());
    }

    void aboutCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << "esc";
        QTest::newRow("click on the picture") << "Image1";
        QTest::newRow("click on a label over it") << "lbl_version";
    }
    void aboutCloses()
    {
        QFETCH(QString, how);
        TFrmAcercade box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        if (how == u"esc"_s) {
            QTest::keyClick(&box, Qt::Key_Escape);
        } else {
            auto *target = box.findChild<QWidget *>(how);
            QVERIFY(target);
            QTest::mouseClick(target, Qt::LeftButton);
        }
        // QTRY_VERIFY polls, because the close can finish later in the event loop.
        QTRY_VERIFY(!box.isVisible());
    }

    void aboutWithoutPicture()
    {
        // The empty temporary folder has no picture, so the constructor already records an error
        // that names picturePath.
        qputenv("PALVORIN_HOME", m_empty.path().toLocal8Bit());
        TFrmAcercade box;
        QVERIFY(box.pictureError().contains(TFrmAcercade::picturePath()));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // Reported once through the error handler, and the box stays open with its texts.
        QTRY_COMPARE(app()->errors, QStringList{box.pictureError()});
        QVERIFY(box.isVisible());
        // With no language files in the folder, the expected title is the short Spanish caption,
        // not the full text of the Spanish data row.
        QCOMPARE(box.windowTitle(), u"Acerca de Palvorin 2009"_s);
        QCOMPARE(labelText(&box, "lbl_version"), QStringLiteral("(" PALVORIN_VERSION ")"));
        box.hide();
        box.show();
        // Gives a second report 50 ms to arrive; the count of 1 below shows that showing the box
        // again does not report the picture again.
        QTest::qWait(50);
        QCOMPARE(app()->errors.size(), 1);
    }

    void splash()
    {
        // QPointer becomes null when the splash is deleted, which is how the test sees it freed.
        QPointer<TFrmSplash> splash = new TFrmSplash(2);
        // Constructing the splash makes it the current one, with no separate registration call.
        QCOMPARE(TFrmSplash::current(), splash.data());
        splash->showSplash();
        QVERIFY(splash->isVisible());
        QVERIFY(splash->testAttribute(Qt::WA_ShowWithoutActivating));
        const Qt::WindowFlags flags = splash->windowFlags();
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint) && flags.testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(labelText(splash, "lbl_info"), QString());
        // The picture is 460 by 280, like the about box, plus one pixel of border on each side.
        QCOMPARE(splash->size(), QSize(462, 282));   // the picture and its one-pixel border
        QVERIFY(!splash->findChild<QLabel *>(u"Image1"_s)->pixmap().isNull());

        // Closing frees it.
        TFrmSplash::closeCurrent();
        // Polls, because the deletion can take place later in the event loop.
        QTRY_VERIFY(splash.isNull());
        QCOMPARE(TFrmSplash::current(), nullptr);
        // A second call, with no current splash left, must do nothing and must not crash.
        TFrmSplash::closeCurrent();   // nothing left to close
    }
};

int main(int argc, char **argv)
{
    // The application has to exist before any widget; its third argument is the program name.
    PalvorinApplication application(argc, argv, QStringLiteral("tst_AboutSplash"));
    // Every message gets Ok, so no modal box blocks a test; only Error texts are kept for the
    // assertions.
    MessageBoxes::setInterceptor([](MessageBoxes::Icon icon, const QString &, const QString &text) {
        if (icon == MessageBoxes::Icon::Error)
            app()->errors << text;
        return MessageBoxes::Answer::Ok;
    });
    tst_AboutSplash test;
    // qExec runs the private slots in order and calls init before each of them.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_AboutSplash.moc"

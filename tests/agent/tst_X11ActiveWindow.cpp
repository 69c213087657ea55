// The X11 reader against an Xvfb display of the test's own, on which the test plays the
// window manager: it creates windows and sets the EWMH properties itself.
#include "DesktopData.h"
#include "XvfbDisplay.h"

#include "X11ActiveWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class tst_X11ActiveWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void followsActiveWindowAndTitles();

private:
    QTemporaryDir m_data;
};

void tst_X11ActiveWindow::initTestCase()
{
    // A .desktop file of our own, for the application name.
    QVERIFY(useDesktopFile(m_data, u"prueba-editor.desktop"_qs,
                           "[Desktop Entry]\nType=Application\nName=Test Editor\nName[es]=Editor de prueba\n"
                           "Exec=/usr/bin/prueba-editor %F\nStartupWMClass=PruebaEditor\n\n[Desktop Action new]\nName=Other\n"));
}

void tst_X11ActiveWindow::followsActiveWindowAndTitles()
{
    XvfbDisplay display;
    QVERIFY2(display.isValid(), "Xvfb did not start");
    const qint64 pid = QCoreApplication::applicationPid();
    const quint32 editor = display.createWindow("prueba-editor", "PruebaEditor", pid);
    display.setTitle(editor, u"notas.txt – Editor"_qs);
    const quint32 other = display.createWindow("xterm", "XTerm", 0);
    display.setLegacyTitle(other, "ana@pc01: ~");

    X11ActiveWindow reader{display.name()};
    QVERIFY(reader.isValid());
    QCOMPARE(reader.current().window, 0u);
    QSignalSpy changes{&reader, &X11ActiveWindow::changed};

    display.activate(editor);
    QVERIFY(changes.wait(5000));
    ActiveWindow w = reader.current();
    QCOMPARE(w.window, editor);
    QCOMPARE(w.title, u"notas.txt – Editor"_qs);
    QCOMPARE(w.application, u"Editor de prueba"_qs);   // the .desktop file's name, in the user's language
    QCOMPARE(w.pid, pid);
    QCOMPARE(w.path, QCoreApplication::applicationFilePath());

    // Title changes arrive as events; each wakes the reader once or so, and no timer runs.
    for (int i = 1; i <= 5; ++i) {
        const quint64 before = reader.wakeups();
        const QString title = u"borrador %1.txt – Editor"_qs.arg(i);
        display.setTitle(editor, title);
        QTRY_COMPARE_WITH_TIMEOUT(reader.current().title, title, 5000);
        QVERIFY(reader.wakeups() - before <= 2);
    }

    // Another window: no .desktop file, WM_CLASS names it; an old-style WM_NAME title.
    display.activate(other);
    QTRY_COMPARE_WITH_TIMEOUT(reader.current().window, other, 5000);
    QCOMPARE(reader.current().application, u"XTerm"_qs);
    QCOMPARE(reader.current().title, u"ana@pc01: ~"_qs);
    QCOMPARE(reader.current().path, QString{});
    display.setLegacyTitle(other, "ana@pc01: /tmp");
    QTRY_COMPARE_WITH_TIMEOUT(reader.current().title, u"ana@pc01: /tmp"_qs, 5000);

    // The window left behind is no longer followed.
    const int seen = int(changes.count());
    display.setTitle(editor, u"ignorado"_qs);
    display.setLegacyTitle(other, "ana@pc01: /home");
    QTRY_COMPARE_WITH_TIMEOUT(reader.current().title, u"ana@pc01: /home"_qs, 5000);
    QCOMPARE(int(changes.count()), seen + 1);

    // Nothing active.
    display.activate(0);
    QTRY_COMPARE_WITH_TIMEOUT(reader.current().window, 0u, 5000);
}

QTEST_GUILESS_MAIN(tst_X11ActiveWindow)
#include "tst_X11ActiveWindow.moc"

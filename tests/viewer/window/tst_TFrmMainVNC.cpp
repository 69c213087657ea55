/*
 * Drives the viewer's main window, password prompt, zoom window and settings dialog through their
 * named controls, against VncTestServer instances on 127.0.0.1. initTestCase builds a temporary
 * home directory (language files, linked icons), one SQLite database with two workstations shared
 * by every test, a 640×400 server, and a prompt hook that answers from the m_answers queue. init
 * clears the queue and the config file. cleanup destroys the window and waits until no connection
 * thread is left, so each test starts without connections. Tests that need a password or a server
 * that goes away start a server of their own.
 */
#include "TFrmConfigVNC.h"
#include "TFrmMainVNC.h"
#include "TFrmPass.h"
#include "TFrmResize.h"
#include "TestDatabases.h"
#include "VncConnection.h"
#include "VncTestServer.h"
#include "VncView.h"

#include "config/IniFile.h"
#include "config/ProgramFolder.h"
#include "db/DbConnection.h"
#include "ui/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <deque>
#include <memory>
#include <rfb/keysym.h>

// The viewer's windows driven by objectName against the loopback test server.
class tst_TFrmMainVNC : public QObject
{
    Q_OBJECT

    static constexpr int WaitMs = 15000;
    // Matches the host of workstation 1 in the fixture; connected compares the pane label against
    // it.
    static constexpr auto Host = "127.0.0.1";

    TestDatabases m_dbs;
    QTemporaryDir m_home;
    ConnectionParams m_fixture;
    // Recreated by openWindow; cleanup destroys it before checking that connection threads have
    // ended.
    std::unique_ptr<TFrmMainVNC> w;
    VncTestServer m_server;

    // Answers of the password prompt, in order: the password typed (empty: Cancel), "remember".
    struct PromptAnswer
    {
        QString password;
        bool remember{false};
    };
    // The prompt hook takes these from the front; an empty queue or an empty password answers
    // Cancel.
    std::deque<PromptAnswer> m_answers;
    // One entry per prompt opened, so its size counts how often the password was asked for.
    QStringList m_promptLabels;

    // Looks controls up by name prefix and pane number; a missing control aborts the whole run
    // rather than failing one check.
    template <typename T> T *pane(const char *prefix, int n) const
    {
        T *c = w->control<T>(QLatin1String(prefix), n);
        if (!c)
            qFatal("no %s%d", prefix, n);
        return c;
    }
    QString label(int n) const { return pane<QLabel>("lbl_", n)->text(); }
    void choose(int n, const QString &host) { pane<QComboBox>("cmb_", n)->setEditText(host); }
    // Returns null for a pane that was never started, since such a pane has no viewer yet.
    VncView *viewer(int n) const { return w->control<VncView>(QStringLiteral("VNCViewer_"), n); }
    void start(int n)
    {
        // A failing QCOMPARE here returns from this helper only; the click then does not happen.
        QCOMPARE(w->playPicture(n), int(TFrmMainVNC::PictureStart));
        pane<QToolButton>("play_", n)->click();
    }
    // The connected label has two leading spaces, unlike the initial "Desconectado".
    bool connected(int n) const { return label(n) == QStringLiteral("  Conectado a : ") + QLatin1String(Host); }

    QString storedPassword()
    {
        DbConnection db;
        db.setParams(m_fixture);
        QSqlQuery q = db.run(QStringLiteral("SELECT passvnc FROM puestos WHERE host = '127.0.0.1'"));
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    void setPort(int port)
    {
        // The window reads the port when it is created, so tests call this before openWindow.
        IniFile(ProgramFolder::configFile()).writeInteger(QStringLiteral("VNC"), QStringLiteral("VNCPort"), port);
    }
    void openWindow()
    {
        w = std::make_unique<TFrmMainVNC>();
        w->datos().ADOConnection.setParams(m_fixture);
        // Database parameters must be set before CargarPuestos, which loads the workstations into
        // every pane's combo box.
        w->CargarPuestos();
    }
    static bool near(QColor a, QColor b)
    {
        // Allows up to 16 per channel, so pixels blended by scaling still count as the expected
        // colour.
        return std::abs(a.red() - b.red()) <= 16 && std::abs(a.green() - b.green()) <= 16
            && std::abs(a.blue() - b.blue()) <= 16;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Must be set before anything asks ProgramFolder for a path.
        qputenv("PALVORIN_HOME", m_home.path().toUtf8());
        QDir(m_home.path()).mkpath(QStringLiteral("database"));
        QDir(m_home.path()).mkpath(QStringLiteral("language"));
        const QString source = qEnvironmentVariable("PALVORIN_SOURCE_DIR") + QStringLiteral("/data/");
        for (const char *form : {"FrmMainVNC", "FrmPass", "FrmConfigVNC", "FrmResize"})
            QVERIFY(QFile::copy(source + QStringLiteral("language/") + QLatin1String(form) + QStringLiteral(".sil"),
                                ProgramFolder::languageFile(QLatin1String(form))));
        QDir(m_home.path()).mkpath(QStringLiteral("icon"));
        QVERIFY(QFile::link(source + QStringLiteral("icon/viewer"), m_home.path() + QStringLiteral("/icon/viewer")));

        m_fixture = m_dbs.fresh(DbBackend::SQLite);
        DbConnection db;
        db.setParams(m_fixture);
        // Workstation 1 points at the loopback server; workstation 2 only fills the combo boxes
        // and is never contacted.
        db.execute(QStringLiteral("INSERT INTO puestos (npuesto, ip, host) VALUES (1, '127.0.0.1', '127.0.0.1')"));
        db.execute(QStringLiteral("INSERT INTO puestos (npuesto, ip, host) VALUES (2, '127.0.0.2', 'SALA-02')"));
        QVERIFY(m_server.start(640, 400));

        TFrmPass::setAnswer([this](TFrmPass &prompt) {
            m_promptLabels << prompt.Label1->text();
            if (m_answers.empty())
                return int(QDialog::Rejected);
            const PromptAnswer answer = m_answers.front();
            m_answers.pop_front();
            if (answer.password.isEmpty())
                return int(QDialog::Rejected);
            prompt.password->setText(answer.password);
            prompt.chk_recordar->setChecked(answer.remember);
            return int(QDialog::Accepted);
        });
    }

    void init()
    {
        m_answers.clear();
        m_promptLabels.clear();
        QFile::remove(ProgramFolder::configFile());
    }
    void cleanup()
    {
        w.reset();
        // Closing connections ends their threads asynchronously, hence the polling wait.
        QTRY_COMPARE_WITH_TIMEOUT(VncConnection::liveThreads(), 0, WaitMs);
    }

    void startUpAndPanes()
    {
        openWindow();
        QCOMPARE(w->size(), QSize(825, 647));
        QCOMPARE(w->windowTitle(), QStringLiteral("Palvorin 2009 Kavrelo"));
        // init removed config.ini, so the window falls back to the default port.
        QCOMPARE(w->vncPort(), 5900);   // no config.ini entry
        QCOMPARE(w->findChild<QStackedWidget *>(QStringLiteral("Pages"))->count(), 3);
        const QSize sizes[] = {{236, 199}, {360, 300}, {732, 619}};
        for (int n = 1; n <= TFrmMainVNC::PaneCount; ++n) {
            // Panes 1–9 sit on the nine-pane page, 10–13 on the four-pane page, and pane 14 alone.
            QCOMPARE(pane<QFrame>("panel_", n)->size(), sizes[n <= 9 ? 0 : n <= 13 ? 1 : 2]);
            QCOMPARE(label(n), QStringLiteral("Desconectado"));
            QCOMPARE(pane<QComboBox>("cmb_", n)->count(), 2);
            QCOMPARE(pane<QComboBox>("cmb_", n)->itemText(1), QStringLiteral("SALA-02"));
            QVERIFY(pane<QComboBox>("cmb_", n)->currentText().isEmpty());
            QVERIFY(!pane<QToolButton>("play_", n)->isEnabled());
            QVERIFY(!pane<QToolButton>("resize_", n)->isEnabled());
            QVERIFY(!viewer(n));
        }
        QCOMPARE(w->control<QLabel>(QStringLiteral("LBL_"), 12), pane<QLabel>("lbl_", 12));   // names without case
        QCOMPARE(pane<QLabel>("Img_", 1)->geometry(), QRect(6, 18, 225, 150));
        QCOMPARE(pane<QToolButton>("play_", 1)->toolTip(), QStringLiteral("play / pause"));

        // A workstation chosen enables start; clearing the box disables it again.
        choose(4, QStringLiteral("SALA-02"));
        QVERIFY(pane<QToolButton>("play_", 4)->isEnabled());
        choose(4, QString());
        QVERIFY(!pane<QToolButton>("play_", 4)->isEnabled());

        // Zoom of a pane never started: nothing opens.
        QSignalSpy zooms(w.get(), &TFrmMainVNC::zoomOpened);
        w->resizeClick(4);
        QCOMPARE(zooms.count(), 0);

        // Btn_4 shows the four-pane page (index 1), Btn_1 the one-pane page (2), Btn_6 the
        // nine-pane page (0).
        for (auto [button, page] : {std::pair{"Btn_4", 1}, {"Btn_1", 2}, {"Btn_6", 0}}) {
            w->findChild<QToolButton *>(QLatin1String(button))->click();
            QCOMPARE(w->findChild<QStackedWidget *>(QStringLiteral("Pages"))->currentIndex(), page);
        }
    }

    void paneConnectsShowsTheScreenAndStops()
    {
        setPort(m_server.port());
        m_server.fill(QColor(30, 160, 90));
        openWindow();
        QCOMPARE(w->vncPort(), m_server.port());
        w->show();   // already logged in: no login dialog
        choose(1, QLatin1String(Host));
        start(1);
        QTRY_VERIFY_WITH_TIMEOUT(connected(1), WaitMs);
        QCOMPARE(w->playPicture(1), int(TFrmMainVNC::PictureStop));
        QVERIFY(pane<QToolButton>("resize_", 1)->isEnabled());
        VncView *v = viewer(1);
        QVERIFY(v);
        // Img_1 at (6,18) sized 225×150, inset by 6 on each side, gives (12,24) and 213×138.
        QCOMPARE(v->geometry(), QRect(12, 24, 213, 138));   // Img_1 inset by 6
        QVERIFY(v->Stretch());
        QVERIFY(!v->RelayKeys());
        QVERIFY(!v->RelayMouse());
        QCOMPARE(v->Scrollbars(), 0);
        // The whole remote screen in sight, as large as the pane allows.
        QVERIFY(v->ScaledWidth() <= 213 && v->ScaledHeight() <= 138);
        // 640×400 scaled to width 213 is about 133 high, which fits under 138, so here the width
        // is the side that fills the pane.
        QVERIFY(v->ScaledWidth() == 213 || v->ScaledHeight() == 138);
        // The picture takes the scaled size only once the first frame has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(v->picture().size(), QSize(v->ScaledWidth(), v->ScaledHeight()), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(near(v->picture().pixelColor(v->ScaledWidth() / 2, v->ScaledHeight() / 2),
                                      QColor(30, 160, 90)), WaitMs);
        m_server.fill(QColor(200, 200, 40));
        QTRY_VERIFY_WITH_TIMEOUT(near(v->picture().pixelColor(3, 3), QColor(200, 200, 40)), WaitMs);

        // Connected while the one-pane page shows: sized and scaled for that page.
        choose(2, QLatin1String(Host));
        w->Btn_1Click();
        start(2);
        QTRY_VERIFY_WITH_TIMEOUT(connected(2), WaitMs);
        QCOMPARE(viewer(2)->geometry(), QRect(21, 33, 195, 120));
        // Its page hidden, the pane kept its connection and shows the screen once its page does.
        w->Btn_6Click();
        // Btn_6 goes back to the nine-pane page holding pane 2; the colour comes from the second
        // fill.
        QTRY_VERIFY_WITH_TIMEOUT(near(viewer(2)->picture().pixelColor(5, 5), QColor(200, 200, 40)), WaitMs);

        pane<QToolButton>("play_", 1)->click();
        QCOMPARE(w->playPicture(1), int(TFrmMainVNC::PictureStart));
        // The label after a stop carries spaces, unlike the never-started text.
        QCOMPARE(label(1), QStringLiteral("  Desconectado "));
        QVERIFY(!pane<QToolButton>("resize_", 1)->isEnabled());
        // Stopping keeps the viewer control but shrinks it to nothing; starting again reuses it.
        QCOMPARE(viewer(1)->size(), QSize(0, 0));
        QVERIFY(connected(2));

        // Started again, the same control connects again.
        start(1);
        QTRY_VERIFY_WITH_TIMEOUT(connected(1), WaitMs);
        QCOMPARE(viewer(1), v);
    }

    void passwordPromptWrongPasswordAndRemember()
    {
        // A server of its own, because the shared one has no password.
        VncTestServer server;
        QVERIFY(server.start(320, 200, QStringLiteral("pw'1")));
        setPort(server.port());
        openWindow();

        // No stored password: the server's request opens the prompt; a wrong password
        // prompts again with the "Password" text; the right one is used at the next start.
        m_answers = {{QStringLiteral("wrong")}, {QStringLiteral("pw'1")}};
        choose(1, QLatin1String(Host));
        start(1);
        // The first answer is wrong, so the server's refusal opens the prompt a second time with
        // the other text.
        QTRY_COMPARE_WITH_TIMEOUT(m_promptLabels.size(), 2, WaitMs);
        QCOMPARE(m_promptLabels.at(0), QStringLiteral("Por favor, introduzca la contraseña"));
        QCOMPARE(m_promptLabels.at(1), QStringLiteral("La contraseña no es correcta. Por favor, introdúzcala de nuevo"));
        QCOMPARE(viewer(1)->Password(), QStringLiteral("pw'1"));
        // The right password only reaches the viewer; the connection is made at the next start.
        QVERIFY(!connected(1));
        // Not remembered, so the column stays NULL.
        QCOMPARE(storedPassword(), QString());
        start(1);
        QTRY_VERIFY_WITH_TIMEOUT(connected(1), WaitMs);
        // The password kept by the viewer is used; no third prompt.
        QCOMPARE(m_promptLabels.size(), 2);

        // Cancel changes nothing.
        choose(2, QLatin1String(Host));
        start(2);
        // m_answers is empty, so the third prompt is cancelled.
        QTRY_COMPARE_WITH_TIMEOUT(m_promptLabels.size(), 3, WaitMs);
        QCOMPARE(label(2), QStringLiteral("Desconectado"));
        QCOMPARE(w->playPicture(2), int(TFrmMainVNC::PictureStart));

        // "Remember" stores it with the workstation (a quote in it changes nothing)...
        m_answers = {{QStringLiteral("pw'1"), true}};
        start(2);
        QTRY_VERIFY_WITH_TIMEOUT(connected(2), WaitMs);
        QCOMPARE(storedPassword(), QStringLiteral("pw'1"));
        // ...and a pane started later takes it from there without asking.
        choose(3, QLatin1String(Host));
        start(3);
        QTRY_VERIFY_WITH_TIMEOUT(connected(3), WaitMs);
        // Prompts 3 and 4 went to pane 2; pane 3 took the stored password.
        QCOMPARE(m_promptLabels.size(), 4);

        DbConnection db;
        db.setParams(m_fixture);
        // The database is shared by all tests; clearing it keeps later tests from connecting with
        // this password.
        db.execute(QStringLiteral("UPDATE puestos SET passvnc = NULL"));
    }

    void zoomShowsTheScreenLargerAndTakesControl()
    {
        setPort(m_server.port());
        m_server.fill(QColor(30, 60, 220));
        openWindow();
        choose(5, QLatin1String(Host));
        start(5);
        QTRY_VERIFY_WITH_TIMEOUT(connected(5), WaitMs);

        QSignalSpy zooms(w.get(), &TFrmMainVNC::zoomOpened);
        pane<QToolButton>("resize_", 5)->click();
        QCOMPARE(zooms.count(), 1);
        auto *zoom = qobject_cast<TFrmResize *>(zooms.at(0).at(0).value<QWidget *>());
        QVERIFY(zoom);
        QCOMPARE(zoom->windowTitle(), QStringLiteral("Conectado : 127.0.0.1"));
        QVERIFY(zoom->windowFlags() & Qt::WindowStaysOnTopHint);
        VncView *large = zoom->VNCViewer;
        QCOMPARE(large->Port(), m_server.port());
        // Connected: zoom 50 halves both directions, the window fits the picture.
        QTRY_COMPARE_WITH_TIMEOUT(large->ScaledWidth(), 320, WaitMs);
        QCOMPARE(large->ScaledHeight(), 200);
        QCOMPARE(large->Scrollbars(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(large->picture().size(), QSize(320, 200), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(near(large->picture().pixelColor(160, 100), QColor(30, 60, 220)), WaitMs);
        QCOMPARE(zoom->width(), 320);
        // The same screen, larger than in the pane.
        QVERIFY(large->ScaledWidth() > viewer(5)->ScaledWidth());

        zoom->cmbZoom->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, which only user interaction does, so the signal
        // is emitted by hand.
        Q_EMIT zoom->cmbZoom->activated(0);
        QVERIFY(!large->Stretch());
        // Without stretching the picture is shown at the remote size, 640.
        QCOMPARE(large->ScaledWidth(), 640);
        QTRY_COMPARE_WITH_TIMEOUT(large->picture().size(), QSize(640, 400), WaitMs);
        zoom->Zoom(25);
        QCOMPARE(large->ScaledWidth(), 128);   // 2/10

        // Taking control: a key and a click reach the workstation.
        zoom->Zoom(50);
        QTRY_COMPARE_WITH_TIMEOUT(large->picture().size(), QSize(320, 200), WaitMs);
        QVERIFY(!large->RelayKeys());
        const size_t keysBefore = m_server.keys().size();
        zoom->hand->click();
        zoom->hand->click();   // a second click does not give control back
        QVERIFY(zoom->hand->isChecked());
        QVERIFY(large->RelayKeys());
        QVERIFY(large->RelayMouse());
        QCOMPARE(large->MousePointer(), 200);
        QTest::keyClick(large, Qt::Key_A);
        // keyClick sends a press and a release, so two key events arrive.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.keys().size(), keysBefore + 2, WaitMs);
        QCOMPARE(m_server.keys().at(keysBefore).keysym, uint32_t(XK_a));
        QVERIFY(m_server.keys().at(keysBefore).down);
        QVERIFY(!m_server.keys().at(keysBefore + 1).down);

        QTest::mouseClick(large->viewport(), Qt::LeftButton, Qt::NoModifier, large->pictureOrigin() + QPoint(50, 40));
        QTRY_VERIFY_WITH_TIMEOUT(m_server.pointers().size() >= 2, WaitMs);
        const auto pointers = m_server.pointers();
        // Motion events may come before the press, so the press is found by its button mask rather
        // than its position.
        const auto press = std::find_if(pointers.begin(), pointers.end(), [](const auto &p) { return p.buttonMask == 1; });
        QVERIFY(press != pointers.end());
        QCOMPARE(press->x, 100);   // 50 at half size
        QCOMPARE(press->y, 80);
        // The release ends the click with no button held.
        QCOMPARE(pointers.back().buttonMask, 0);

        // Closing the window ends its connection; the pane keeps its own.
        QPointer<TFrmResize> alive(zoom);
        zoom->exit->click();
        // The window is deleted later; processing deferred deletes lets the QPointer see it gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive.isNull());
        QVERIFY(connected(5));
    }

    void serverGoingAwayDisconnectsThePane()
    {
        // A server of its own, so stopping it leaves the shared server running.
        VncTestServer server;
        QVERIFY(server.start(320, 200));
        setPort(server.port());
        openWindow();
        choose(9, QLatin1String(Host));
        start(9);
        QTRY_VERIFY_WITH_TIMEOUT(connected(9), WaitMs);
        server.stop();
        QTRY_COMPARE_WITH_TIMEOUT(label(9), QStringLiteral("  Desconectado "), WaitMs);
        QCOMPARE(w->playPicture(9), int(TFrmMainVNC::PictureStart));
        QVERIFY(!pane<QToolButton>("resize_", 9)->isEnabled());
        // Started again with no server there: the error in the pane's label.
        start(9);
        // The port is closed now, so connecting fails and the error text replaces the label.
        QTRY_VERIFY_WITH_TIMEOUT(label(9).startsWith(QStringLiteral("Error: ")), WaitMs);
        QCOMPARE(w->playPicture(9), int(TFrmMainVNC::PictureStart));
    }

    void fourteenPanesStartAndStopRepeatedly()
    {
        setPort(m_server.port());
        openWindow();
        for (int n = 1; n <= TFrmMainVNC::PaneCount; ++n)
            choose(n, QLatin1String(Host));
        for (int round = 0; round < 3; ++round) {
            for (int n = 1; n <= TFrmMainVNC::PaneCount; ++n)
                start(n);
            for (int n = 1; n <= TFrmMainVNC::PaneCount; ++n)
                QTRY_VERIFY_WITH_TIMEOUT(connected(n), WaitMs);
            // One connection thread per started pane.
            QCOMPARE(VncConnection::liveThreads(), TFrmMainVNC::PaneCount);
            for (int n = 1; n <= TFrmMainVNC::PaneCount; ++n)
                pane<QToolButton>("play_", n)->click();
            // Checked without waiting: stopping a pane ends its thread before the click returns.
            QCOMPARE(VncConnection::liveThreads(), 0);
        }
        // The server learns of the disconnects through its client-gone hook, asynchronously.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.clientCount(), 0, WaitMs);
    }

    void settingsDialog()
    {
        setPort(5901);
        openWindow();
        QCOMPARE(w->vncPort(), 5901);
        TFrmConfigVNC dialog(1);
        dialog.show();
        QCOMPARE(dialog.EditPort->text(), QStringLiteral("5901"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Opciones de Kavrelo"));
        dialog.EditPort->clear();
        QTest::keyClicks(dialog.EditPort, QStringLiteral("59a02"));
        // The port field accepts digits only, so the letter is dropped.
        QCOMPARE(dialog.EditPort->text(), QStringLiteral("5902"));
        TFrmConfigVNC::storePort(dialog.EditPort->text());
        QCOMPARE(TFrmConfigVNC::storedPort(), 5902);
        // The window read the port when it was created; the stored value applies only to a window
        // created later.
        QCOMPARE(w->vncPort(), 5901);   // applies from the next start
    }

    void passwordPromptNeedsAPassword_data()
    {
        // The language number selects the prompt's texts: 1 Spanish, 2 English.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("warning");
        QTest::newRow("Spanish") << 1 << QStringLiteral("Se requiere contraseña") << QStringLiteral("Debe escribir una contraseña.");
        QTest::newRow("English") << 2 << QStringLiteral("Password required") << QStringLiteral("Please type a password.");
    }
    void passwordPromptNeedsAPassword()
    {
        QFETCH(int, language);
        QFETCH(QString, caption);
        QFETCH(QString, warning);
        QStringList messages;
        // Records each message box instead of showing it and answers Ok.
        MessageBoxes::setInterceptor([&messages](MessageBoxes::Icon, const QString &title, const QString &text) {
            messages << title + QLatin1Char('|') + text;
            return MessageBoxes::Answer::Ok;
        });
        TFrmPass prompt(language);
        prompt.show();
        QCOMPARE(prompt.windowTitle(), caption);
        QVERIFY(prompt.password->echoMode() == QLineEdit::Password);
        prompt.BtnOK->click();
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.at(0).endsWith(QLatin1Char('|') + warning));
        QVERIFY(prompt.isVisible());
        // Result 0 is QDialog::Rejected: an empty password keeps the prompt open without
        // accepting.
        QCOMPARE(prompt.result(), 0);
        prompt.password->setText(QStringLiteral("x"));
        prompt.BtnOK->click();
        QCOMPARE(prompt.result(), int(QDialog::Accepted));
        // Removes the interceptor so later tests show real message boxes again.
        MessageBoxes::setInterceptor({});
    }
};

// Creates the application object and runs every private slot as a test, with init and cleanup
// around each.
QTEST_MAIN(tst_TFrmMainVNC)
#include "tst_TFrmMainVNC.moc"

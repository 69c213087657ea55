/*
 * Captures screenshots of the viewer window and its dialogs against a local VNC test server.
 * initTestCase prepares a temporary home with four language files and a link to the viewer icons,
 * creates a SQLite database holding two workstations, starts the 640x400 server and writes its
 * port into the configuration. Tests build the window through openWindow and connect panes with
 * connectPane. cleanup waits until every connection thread has ended, so each test starts without
 * live connections.
 */
#include "ShotFolder.h"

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

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

// Pictures of the viewer against the loopback test server: the main window, a connected
// pane, the zoom window, the settings dialog and the password prompt.
class shots_viewer : public QObject
{
    Q_OBJECT

    static constexpr int WaitMs = 15000;
    // Supplies the fresh SQLite database whose parameters go into m_fixture.
    TestDatabases m_dbs;
    QTemporaryDir m_home;
    ConnectionParams m_fixture;
    // The test server; fill sets the colour of the picture it sends to viewers.
    VncTestServer m_server;

    std::unique_ptr<TFrmMainVNC> openWindow()
    {
        // The window is built hidden and loads its workstations from the test database.
        auto w = std::make_unique<TFrmMainVNC>();
        w->datos().ADOConnection.setParams(m_fixture);
        w->CargarPuestos();
        return w;
    }
    template <typename T> static T *pane(TFrmMainVNC &w, const char *prefix, int n)
    {
        // Looks up the control of pane n by its name prefix, and ends the program with qFatal if
        // there is none.
        T *c = w.control<T>(QLatin1String(prefix), n);
        if (!c)
            qFatal("no %s%d", prefix, n);
        return c;
    }
    // Connects pane n to the test server; in a shown window, waits for its picture too.
    static void connectPane(TFrmMainVNC &w, int n)
    {
        pane<QComboBox>(w, "cmb_", n)->setEditText(u"127.0.0.1"_s);
        pane<QToolButton>(w, "play_", n)->click();
        // The pane's label must read the connected text within 15 s.
        QTRY_COMPARE_WITH_TIMEOUT(pane<QLabel>(w, "lbl_", n)->text(), u"  Connected to : 127.0.0.1"_s, WaitMs);
        VncView *view = w.control<VncView>(u"VNCViewer_"_s, n);
        if (w.isVisible())
            QTRY_COMPARE_WITH_TIMEOUT(view->picture().size(), QSize(view->ScaledWidth(), view->ScaledHeight()), WaitMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set first, because ProgramFolder below resolves its files from this variable.
        qputenv("PALVORIN_HOME", m_home.path().toUtf8());
        QDir(m_home.path()).mkpath(u"database"_s);
        QDir(m_home.path()).mkpath(u"language"_s);
        QDir(m_home.path()).mkpath(u"icon"_s);
        const QString source = qEnvironmentVariable("PALVORIN_SOURCE_DIR") + u"/data/"_s;
        // Only these four language files are copied, each to the place ProgramFolder::languageFile
        // gives.
        for (const char *form : {"FrmMainVNC", "FrmPass", "FrmConfigVNC", "FrmResize"})
            QVERIFY(QFile::copy(source + u"language/"_s + QLatin1String(form) + u".sil"_s,
                                ProgramFolder::languageFile(QLatin1String(form))));
        QVERIFY(QFile::link(source + u"icon/viewer"_s, m_home.path() + u"/icon/viewer"_s));
        m_fixture = m_dbs.fresh(DbBackend::SQLite);
        DbConnection db;
        db.setParams(m_fixture);
        // Workstation 1 points at the test server's loopback address; workstation 2 has a
        // different address and a host name.
        db.execute(u"INSERT INTO puestos (npuesto, ip, host) VALUES (1, '127.0.0.1', '127.0.0.1')"_s);
        db.execute(u"INSERT INTO puestos (npuesto, ip, host) VALUES (2, '127.0.0.2', 'SALA-02')"_s);
        // Starts the server with a 640x400 picture.
        QVERIFY(m_server.start(640, 400));
        // The server's port is stored under the VNC section, so the viewer connects to it.
        IniFile(ProgramFolder::configFile()).writeInteger(u"VNC"_s, u"VNCPort"_s, m_server.port());
    }

    void cleanup()
    {
        // Runs after each test and waits up to 15 s for every connection thread to end.
        QTRY_COMPARE_WITH_TIMEOUT(VncConnection::liveThreads(), 0, WaitMs);
    }

    void mainWindow()
    {
        auto w = openWindow();
        // The window is captured without being shown.
        QVERIFY(shoot(w.get(), u"FrmMainVNC"_s));
    }

    void connectedPane()
    {
        m_server.fill(QColor(200, 200, 40));
        auto w = openWindow();
        w->show();
        connectPane(*w, 1);
        // A failed QTRY inside connectPane returns only from that helper, so the test checks for
        // failure and stops here.
        if (QTest::currentTestFailed())
            return;
        QTest::qWait(300);
        QVERIFY(shoot(w.get(), u"FrmMainVNC-connected"_s));
    }

    void zoomWindow()
    {
        m_server.fill(QColor(30, 60, 220));
        auto w = openWindow();
        // Pane 5 is connected while the window is hidden.
        connectPane(*w, 5);
        if (QTest::currentTestFailed())
            return;
        QSignalSpy zooms(w.get(), &TFrmMainVNC::zoomOpened);
        pane<QToolButton>(*w, "resize_", 5)->click();
        // The resize button must emit zoomOpened exactly once, carrying the new zoom window as its
        // argument.
        QCOMPARE(zooms.count(), 1);
        auto *zoom = qobject_cast<TFrmResize *>(zooms.at(0).at(0).value<QWidget *>());
        QVERIFY(zoom);
        // 320x200 is half of the server's 640x400 picture.
        QTRY_COMPARE_WITH_TIMEOUT(zoom->VNCViewer->picture().size(), QSize(320, 200), WaitMs);
        QVERIFY(shoot(zoom, u"FrmResize"_s));
    }

    void settingsDialog()
    {
        // The dialog is built with language 1.
        TFrmConfigVNC dialog(1);
        dialog.show();
        // The port box is cleared first, so the typed value replaces its contents.
        dialog.EditPort->clear();
        QTest::keyClicks(dialog.EditPort, u"5902"_s);
        QVERIFY(shoot(&dialog, u"FrmConfigVNC"_s));
    }

    void passwordPrompt()
    {
        MessageBoxes::setInterceptor([](MessageBoxes::Icon, const QString &, const QString &) {
            return MessageBoxes::Answer::Ok;
        });
        TFrmPass prompt(1);
        prompt.show();
        prompt.BtnOK->click();   // no password: the warning, and the prompt stays
        QVERIFY(shoot(&prompt, u"FrmPass"_s));
        // The empty interceptor ends the Ok answers once this test is done.
        MessageBoxes::setInterceptor({});
    }
};

QTEST_MAIN(shots_viewer)
#include "shots_viewer.moc"

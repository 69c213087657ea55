/*
 * Tests how the console window's desktop layout is read from the config file, saved into an
 * IniDocument and restored to its defaults, on a window that is shown but never logs in. store
 * writes an IniDocument to the fixture's config path. shown creates and shows the window, then
 * stops its load timer, so only the layout is applied. roundTrip stores explicit positions, checks
 * that the window and panels take them, saves them, and reopens a fresh window from the saved
 * file. defaultDesktop starts with no config file, takes the layout apart, and checks that
 * restoreDefault brings every piece back without writing the file.
 */
#include "ConsoleFixture.h"

#include "ConversationsPanel.h"
#include "DesktopLayout.h"
#include "MainMenu.h"
#include "MainPanels.h"
#include "MarkedHeader.h"
#include "NavigationPane.h"
#include "WorkstationList.h"

#include "config/IniDocument.h"

#include <QFileInfo>
#include <QStatusBar>

// The desktop layout on a console window that is shown but never logs in: nothing of the
// database is needed to read, save or restore the positions.
class tst_DesktopLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip();
    void defaultDesktop();

private:
    // Returns false when the file cannot be opened or the write fails, since QFile::write returns
    // -1 on error.
    static bool store(const QString &path, const IniDocument &config)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(config.serialize()) >= 0;
    }
    // The window is created with crear(false) and shown; the timer is stopped only after show, so
    // the checks see what creation and showing have applied.
    static TFrmMain &shown(ConsoleFixture &f)
    {
        f.crear(false);
        f.ventana->show();
        f.ventana->timerLoad().stop();   // no login: the layout alone
        return *f.ventana;
    }
};

void tst_DesktopLayout::roundTrip()
{
    ConsoleFixture f;
    IniDocument stored;
    // Each section and key here is one that the window reads back; booleans are stored as the
    // strings "0" and "1".
    stored.setValue(QStringLiteral("FrmMain"), QStringLiteral("Maximized"), QStringLiteral("0"));
    stored.setValue(QStringLiteral("FrmMain"), QStringLiteral("Left"), QStringLiteral("40"));
    stored.setValue(QStringLiteral("FrmMain"), QStringLiteral("Top"), QStringLiteral("30"));
    stored.setValue(QStringLiteral("FrmMain"), QStringLiteral("Width"), QStringLiteral("1000"));
    stored.setValue(QStringLiteral("FrmMain"), QStringLiteral("Height"), QStringLiteral("700"));
    stored.setValue(QStringLiteral("JvNavegacion"), QStringLiteral("Width"), QStringLiteral("180"));
    stored.setValue(QStringLiteral("JvNavegacion"), QStringLiteral("Visible"), QStringLiteral("0"));
    stored.setValue(QStringLiteral("JvAccionesMensajes"), QStringLiteral("Width"), QStringLiteral("230"));
    stored.setValue(QStringLiteral("JvMensajes"), QStringLiteral("Height"), QStringLiteral("150"));
    stored.setValue(QStringLiteral("JvNavegacionUp"), QStringLiteral("MaximizedCount"), QStringLiteral("1"));
    stored.setValue(QStringLiteral("JvStatusBar"), QStringLiteral("Visible"), QStringLiteral("0"));
    stored.setValue(QStringLiteral("FrmColaMensajes"), QStringLiteral("UndockWidth"), QStringLiteral("333"));
    stored.setValue(QStringLiteral("FrmColaMensajes"), QStringLiteral("UndockHeight"), QStringLiteral("222"));
    // The file has to exist before shown creates the window, because the layout is read during
    // creation and showing.
    QVERIFY(store(f.config(), stored));

    TFrmMain &v = shown(f);
    QVERIFY(!v.isMaximized());
    QCOMPARE(v.size(), QSize(1000, 700));
    // The navigation pane is hidden, yet it still keeps the stored width of 180 for when it is
    // shown again.
    QVERIFY(!v.paneles()->navegacionVisible());
    QCOMPARE(v.paneles()->anchoNavegacion(), 180);   // the width it comes back at
    QCOMPARE(v.paneles()->anchoDerecho(), 230);
    QCOMPARE(v.paneles()->alturaMensajes(), 150);
    QCOMPARE(v.navegacion()->maximizedCount(), 1);
    QVERIFY(v.statusBar()->isHidden());
    QCOMPARE(v.panelMensajes()->tamanoDesanclado(), QSize(333, 222));
    // Hidden through the window's handlers: the menu pictures follow.
    QCOMPARE(v.menu()->imagen(QStringLiteral("BarraDeEstado")), 11);
    // 3 is the picture for a hidden navigation pane; defaultDesktop expects 2 once the pane is
    // visible again.
    QCOMPARE(v.menu()->imagen(QStringLiteral("PanelDeNavegacion")), 3);

    // Saving into a fresh document ensures that only keys written by save are read back.
    IniDocument saved;
    v.desktop().save(saved);
    // Each default is the opposite of the expected value, so a key that save left out fails the
    // check.
    QVERIFY(!saved.boolValue(QStringLiteral("FrmMain"), QStringLiteral("Maximized"), true));
    QCOMPARE(saved.intValue(QStringLiteral("FrmMain"), QStringLiteral("Width"), 0), 1000);
    QCOMPARE(saved.intValue(QStringLiteral("FrmMain"), QStringLiteral("Height"), 0), 700);
    QVERIFY(!saved.boolValue(QStringLiteral("JvNavegacion"), QStringLiteral("Visible"), true));
    QCOMPARE(saved.intValue(QStringLiteral("JvNavegacion"), QStringLiteral("Width"), 0), 180);
    QCOMPARE(saved.intValue(QStringLiteral("JvAccionesMensajes"), QStringLiteral("Width"), 0), 230);
    QCOMPARE(saved.intValue(QStringLiteral("JvNavegacionUp"), QStringLiteral("MaximizedCount"), 0), 1);
    QVERIFY(!saved.boolValue(QStringLiteral("JvStatusBar"), QStringLiteral("Visible"), true));
    // JvMensajes Visible was never stored, yet it is saved as true, because the conversations
    // panel was left showing.
    QVERIFY(saved.boolValue(QStringLiteral("JvMensajes"), QStringLiteral("Visible"), false));
    QCOMPARE(saved.intValue(QStringLiteral("FrmColaMensajes"), QStringLiteral("UndockWidth"), 0), 333);
    // Floating was not stored either; the queue panel stayed docked, so it is saved as false.
    QVERIFY(!saved.boolValue(QStringLiteral("FrmColaMensajes"), QStringLiteral("Floating"), true));

    // What was saved reads back to the same desktop in a new window.
    f.liberar();
    // liberar has already destroyed the first window, so the new one reads only what was just
    // saved.
    QVERIFY(store(f.config(), saved));
    TFrmMain &again = shown(f);
    QCOMPARE(again.size(), QSize(1000, 700));
    QVERIFY(!again.paneles()->navegacionVisible());
    QCOMPARE(again.paneles()->anchoNavegacion(), 180);
    QCOMPARE(again.paneles()->anchoDerecho(), 230);
    QVERIFY(again.statusBar()->isHidden());
}

void tst_DesktopLayout::defaultDesktop()
{
    ConsoleFixture f;
    // The fixture starts without a config file, which is what makes the window fall back to the
    // default desktop.
    QVERIFY(!QFileInfo::exists(f.config()));
    TFrmMain &v = shown(f);
    QVERIFY(v.isMaximized());   // no layout stored: the default desktop

    // Take the desktop apart, then restore it.
    v.PanelDeNavegacionClick();
    v.AccionesClick();
    v.BarraDeEstadoClick();
    // Undocks the message queue into a floating 300 by 200 rectangle.
    v.panelMensajes()->desanclar(QRect(10, 10, 300, 200));
    v.navegacion()->setMaximizedCount(1);
    // Moves column 0 away from its default width of 350, so the restore has a change to undo.
    v.cabeceraRejilla()->resizeSection(0, 280);
    v.showNormal();
    // The maximized state changes asynchronously, hence the polling check.
    QTRY_VERIFY(!v.isMaximized());

    v.desktop().restoreDefault();
    QTRY_VERIFY(v.isMaximized());
    QVERIFY(v.paneles()->navegacionVisible() && v.paneles()->accionesVisible() && v.paneles()->mensajesVisible());
    QVERIFY(!v.panelMensajes()->flotando());
    QVERIFY(!v.statusBar()->isHidden());
    QCOMPARE(v.menu()->imagen(QStringLiteral("PanelDeNavegacion")), 2);
    // The maximized count returns to 2 from the 1 that was set above.
    QCOMPARE(v.navegacion()->maximizedCount(), 2);
    QCOMPARE(v.cabeceraRejilla()->sectionSize(0), 350);
    QCOMPARE(v.cabeceraRejilla()->sectionSize(1), 50);
    // AnchosCabecera reports the same section widths that the header itself shows.
    QCOMPARE(v.AnchosCabecera(), (QList<int>{350, 50}));
    // The panels share out the maximized window: a quarter for the navigation pane.
    QTRY_COMPARE(v.paneles()->anchoNavegacion(), v.width() / 4);

    // saveDefaultColumns writes the default column set: five list-view widths of 100, sort column
    // 0, and 350 for header width 0.
    IniDocument columns;
    v.desktop().saveDefaultColumns(columns);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(columns.intValue(QStringLiteral("JvContenidoListView0"), QStringLiteral("Width") + QString::number(i), 0),
                 100);
    QCOMPARE(columns.intValue(QStringLiteral("JvContenidoListView0"), QStringLiteral("Sort"), -1), 0);
    QCOMPARE(columns.intValue(QStringLiteral("JvContenidoHeaderStringGrid0"), QStringLiteral("Width0"), 0), 350);
    QVERIFY(!QFileInfo::exists(f.config()));   // never logged in: nothing written
}

QTEST_MAIN(tst_DesktopLayout)
#include "tst_DesktopLayout.moc"

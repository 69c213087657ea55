/*
 * Captures screenshots of the maintenance dialogs. Each database test opens a new SQLite database
 * from TestDatabases, seeds it through MaintenanceService, drives the dialog into the wanted state
 * by object name, and captures it with shown. initTestCase installs a message-box interceptor that
 * answers Yes, so confirmations raised while saving never wait for a user.
 */
#include "ShotFolder.h"

#include "FakeProvider.h"
#include "MaintenanceService.h"
#include "TFrmDominios.h"
#include "TFrmModPuestos.h"
#include "TFrmNGrupo.h"
#include "TFrmSupervisores.h"
#include "TFrmnpuestos.h"
#include "TestDatabases.h"

#include "db/DbConnection.h"
#include "ui/MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QToolBox>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// Pictures of the maintenance dialogs on a fresh SQLite database and a fake network: group,
// workstation, network picker, new workstations, operators.
class shots_maintenance : public QObject
{
    Q_OBJECT

    TestDatabases m_dbs;

    // Finds a child of type T by object name. If it is missing, qFatal ends the whole program, so
    // a renamed widget stops the run and does not fail just one test.
    template <typename T> static T *w(QWidget *dialog, const char *name)
    {
        auto *widget = dialog->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    static void click(QWidget *dialog, const char *name) { w<QAbstractButton>(dialog, name)->click(); }
    static void type(QWidget *dialog, const char *name, const QString &text)
    {
        auto *edit = w<QLineEdit>(dialog, name);
        // The box is cleared first, so the typed text replaces what was there.
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    static bool shown(QWidget &dialog, const QString &name)
    {
        dialog.show();
        // Returns false when the window is never exposed; otherwise it waits 50 ms for painting
        // and reports the result of shoot.
        if (!QTest::qWaitForWindowExposed(&dialog))
            return false;
        QTest::qWait(50);
        return shoot(&dialog, name);
    }
    void open(DbConnection &db)
    {
        // Each call gets a fresh database, so no test sees rows left by another.
        db.setParams(m_dbs.fresh(DbBackend::SQLite));
        db.open();
    }

private Q_SLOTS:
    void initTestCase()
    {
        MessageBoxes::setInterceptor([](MessageBoxes::Icon, const QString &, const QString &) {
            return MessageBoxes::Answer::Yes;
        });
    }

    void groupDialog()
    {
        DbConnection db;
        open(db);
        // addGroup returns the new group's id, which renameGroup then takes together with the same
        // name, single quote included.
        const int lab = MaintenanceService(db).addGroup(u"Lab 'A'"_s);
        TFrmNGrupo dialog(db);
        dialog.renameGroup(lab, u"Lab 'A'"_s);
        QVERIFY(shown(dialog, u"FrmNGrupo"_s));
    }

    void workstationDialog()
    {
        DbConnection db;
        open(db);
        MaintenanceService service(db);
        const int lab = service.addGroup(u"Lab"_s);
        service.addWorkstation(u"PC'1"_s, lab);
        TFrmModPuestos dialog(db);
        // The workstation is set with its name, an address in hardware-address form and the id of
        // its group.
        dialog.setWorkstation(u"PC'1"_s, u"AA-BB-CC-DD-EE-01"_s, lab);
        dialog.show();
        dialog.activateWindow();
        // Keys only reach the focused box once the window is active, hence the wait before typing.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *first = w<QLineEdit>(&dialog, "DBEdit8");
        first->setFocus();
        // Selecting all makes the typed characters replace the field's text.
        first->selectAll();
        QTest::keyClicks(first, u"ab"_s);   // upper-cased, and on to the next box
        QVERIFY(shown(dialog, u"FrmModPuestos"_s));
    }

    void networkPicker()
    {
        // The first provider lists one workgroup with two computers; the second lists nothing and
        // is built with false.
        FakeProvider smb(u"SMB"_s, {{u"WORKGROUP"_s, {u"PC1"_s, u"PC2"_s}}});
        FakeProvider missing(u"DNS-SD"_s, {}, false);
        TFrmDominios picker({&smb, &missing}, TFrmDominios::Mode::Computer);
        picker.browse();
        auto *tree = w<QTreeWidget>(&picker, "PTShellTree");
        // QTRY_COMPARE keeps polling, because the tree can fill after browse returns.
        QTRY_COMPARE(tree->topLevelItemCount(), 2);
        QTreeWidgetItem *domain = tree->findItems(u"WORKGROUP"_s, Qt::MatchExactly).value(0);
        QVERIFY(domain);
        QTRY_COMPARE(domain->childCount(), 2);
        // The second computer is selected, so the picture shows a highlighted entry.
        tree->setCurrentItem(domain->child(1));
        QVERIFY(shown(picker, u"FrmDominios"_s));
    }

    void newWorkstations()
    {
        DbConnection db;
        open(db);
        MaintenanceService(db).addGroup(u"Aula 1"_s);
        TFrmnpuestos dialog(db, {});
        dialog.setGroups(0);
        QVERIFY(shown(dialog, u"Frmnpuestos"_s));
    }

    void operators()
    {
        DbConnection db;
        open(db);
        TFrmSupervisores dialog(db);
        // Adds an operator: all items selected, the first list entry checked, a login with a
        // single quote typed, then saved; the first picture shows the result in browsing mode.
        click(&dialog, "ToolAdd");
        click(&dialog, "BtnAll");
        w<QListWidget>(&dialog, "ListView2")->item(0)->setCheckState(Qt::Checked);
        type(&dialog, "EditLogin", u"O'Neil"_s);
        click(&dialog, "ToolSave");
        QVERIFY(shown(dialog, u"FrmSupervisores-browsing"_s));
        click(&dialog, "ToolMod");
        // In modify mode the tool box is turned to its first page before the second picture.
        w<QToolBox>(&dialog, "JvScrollMax")->setCurrentIndex(0);
        QVERIFY(shown(dialog, u"FrmSupervisores-modifying"_s));
    }
};

QTEST_MAIN(shots_maintenance)
#include "shots_maintenance.moc"

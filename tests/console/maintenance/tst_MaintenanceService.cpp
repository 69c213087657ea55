/*
 * Drives PermissionCheck and MaintenanceService against a fresh database for each backend, then
 * reads the tables back to see what was written. Each data-driven test takes its backend from the
 * column that TestDatabases::addBackendColumn adds, and openFresh skips the row when that backend
 * is not available. Message boxes never appear. The interceptor set once in initTestCase records
 * each box as caption and text and answers Yes, and init clears that record before every test
 * function. The tests use the record to tell a refusal that shows a message from one that is
 * silent.
 */
#include "MaintenanceService.h"
#include "PermissionCheck.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "ui/MessageBoxes.h"

#include "TestDatabases.h"

#include <QSqlQuery>
#include <QTest>
#include <QWidget>

// The permission rule and check, and the maintenance statements, on real databases.
class tst_MaintenanceService : public QObject
{
    Q_OBJECT

    TestDatabases m_dbs;
    // Every intercepted box, as caption, a '|' and the text, in the order shown; cleared by init
    // and again before each call a test checks.
    QStringList m_messages;

    // Returns the first column of the first row as an int, or -1 when no row comes back, so a
    // missing row is not mistaken for a count of zero.
    static int count(DbConnection &db, const QString &sql, const QVariantMap &params = {})
    {
        QSqlQuery q = db.run(sql, params);
        return q.next() ? q.value(0).toInt() : -1;
    }
    void openFresh(DbConnection &db)
    {
        // QFETCH reads the current test's data row, so this helper works only in a test whose
        // _data function added the backend column.
        QFETCH(DbBackend, backend);
        // An unavailable backend skips only this data row, with the reason TestDatabases gives.
        if (!m_dbs.available(backend))
            QSKIP(qPrintable(m_dbs.skipReason(backend)));
        // The tests count puestos rows from zero, so they rely on the database that fresh returns
        // holding no workstations of its own.
        db.setParams(m_dbs.fresh(backend));
        db.open();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Called once for the whole run, before any data row asks whether PostgreSQL is available.
        m_dbs.startPostgres();
        // Answering Yes lets code that asks for confirmation go on without a visible dialog.
        MessageBoxes::setInterceptor([this](MessageBoxes::Icon, const QString &caption, const QString &text) {
            m_messages.append(caption + u'|' + text);
            return MessageBoxes::Answer::Yes;
        });
    }
    void init() { m_messages.clear(); }

    void permissionRefusedForEachInstance_data() { TestDatabases::addBackendColumn(); }
    // Each check is tied to one OPERADORES column. A refusal shows one message naming the
    // operator. Setting that column alone to true makes the check pass silently. Resetting it
    // keeps every round starting from a refused row.
    void permissionRefusedForEachInstance()
    {
        DbConnection db;
        openFresh(db);
        // The apostrophe makes the name go through both the insert and the check's lookup as a
        // bound value.
        db.execute(QStringLiteral("INSERT INTO OPERADORES (NOMBRE) VALUES (:n)"), {{QStringLiteral("n"), u"O'Brien"_qs}});
        QString who = QStringLiteral("O'Brien");
        QWidget window;
        // The operator's name comes from a callback that is read on each check, so reassigning who
        // below changes the operator being asked about without building a new PermissionCheck.
        PermissionCheck check(db, [&] { return who; }, &window);
        const std::vector<std::pair<QString, std::function<bool()>>> instances{
            {QStringLiteral("CONFPUE"), [&] { return check.comprobar_permiso_puestos(); }},
            {QStringLiteral("GRUPOS"), [&] { return check.comprobar_permiso_grupos(); }},
            {QStringLiteral("APAGA1"), [&] { return check.comprobar_permiso_apagado(false); }},
            {QStringLiteral("APAGATODOS"), [&] { return check.comprobar_permiso_apagado(true); }},
            {QStringLiteral("ACCESOCONF"), [&] { return check.comprobar_permiso_configuracion(); }}};
        for (const auto &[column, run] : instances) {
            m_messages.clear();
            QVERIFY2(!run(), qPrintable(column));
            // The caption is Atencion and the body is the operator name, a blank line and
            // NoPermiso.
            QCOMPARE(m_messages, QStringList{u"Atencion|O'Brien:\n\nNoPermiso"_qs});
            // Granting exactly that column allows exactly that instance.
            db.execute(u"UPDATE OPERADORES SET " + column + u" = :v WHERE NOMBRE = :n",
                       {{QStringLiteral("v"), true}, {QStringLiteral("n"), who}});
            m_messages.clear();
            QVERIFY2(run(), qPrintable(column));
            QVERIFY(m_messages.isEmpty());
            // Puts the column back to false so the row again has no tested permission when the
            // next round starts.
            db.execute(u"UPDATE OPERADORES SET " + column + u" = :v WHERE NOMBRE = :n",
                       {{QStringLiteral("v"), false}, {QStringLiteral("n"), who}});
        }
        // ADMIN is granted everything whatever its row holds; only the exact name counts.
        db.execute(QStringLiteral("UPDATE OPERADORES SET CONFPUE = :v WHERE NOMBRE = 'ADMIN'"), {{QStringLiteral("v"), false}});
        // ADMIN's CONFPUE was just set to false, yet the check below passes, so the name alone
        // grants it.
        who = QStringLiteral("ADMIN");
        QVERIFY(check.comprobar_permiso_puestos());
        // The lowercase name still reaches a row, which is why a refusal message appears rather
        // than a silent refusal, but it does not count as ADMIN.
        who = QStringLiteral("admin");   // finds the ADMIN row case-insensitively, but is no ADMIN
        m_messages.clear();
        QVERIFY(!check.comprobar_permiso_puestos());
        QCOMPARE(m_messages.size(), 1);
        // No row: refused without a message.
        who = QStringLiteral("nobody");
        m_messages.clear();
        // A name with no row is refused with no message, unlike a row whose column is false.
        QVERIFY(!check.comprobar_permiso_grupos());
        QVERIFY(m_messages.isEmpty());
    }

    void domainAllOrNothing_data() { TestDatabases::addBackendColumn(); }
    // addWorkstations checks the whole batch first and adds nothing when one name clashes. An
    // empty result means every name was added.
    void domainAllOrNothing()
    {
        DbConnection db;
        openFresh(db);
        MaintenanceService service(db);
        service.addWorkstation(QStringLiteral("pc'02"), 0);
        // One registered (in another letter case): none added, that one named.
        QCOMPARE(service.addWorkstations({u"PC01"_qs, u"PC'02"_qs, u"PC03"_qs}, 0), u"pc'02"_qs);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM puestos")), 1);
        // A failure half-way (a name too long for the column) adds nothing either.
        QVERIFY_THROWS_EXCEPTION(DbError, service.addWorkstations({u"PC04"_qs, QString(41, u'x')}, 0));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM puestos")), 1);
        // Both names go in with group 3. The empty string means no clash was found.
        QCOMPARE(service.addWorkstations({u"PC04"_qs, u"PC05"_qs}, 3), QString());
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM puestos WHERE grupo = 3")), 2);
        // hostExists matches pc04 with the stored PC04, so it also ignores letter case.
        QVERIFY(service.hostExists(u"pc04"_qs));
    }

    void groupDeletionInOneTransaction_data() { TestDatabases::addBackendColumn(); }
    // deleteGroup moves the group's workstations to group 0 and removes the group row. A trigger
    // that makes the row delete fail shows that the move is undone too.
    void groupDeletionInOneTransaction()
    {
        DbConnection db;
        openFresh(db);
        MaintenanceService service(db);
        const int lab = service.addGroup(QStringLiteral("Lab 'A'"));
        const int other = service.addGroup(QStringLiteral("Other"));
        // The lookup finds the group whatever the letter case, quotes included.
        QCOMPARE(service.groupByName(u"lab 'a'"_qs), std::optional<int>(lab));
        const int pc1 = service.addWorkstation(QStringLiteral("PC1"), lab);
        service.addWorkstation(QStringLiteral("PC2"), lab);
        service.addWorkstation(QStringLiteral("PC3"), other);

        // A delete of the row that fails leaves the workstations where they were.
        db.execute(QStringLiteral("CREATE TABLE blocker (g INTEGER)"));
        // The two backends need different trigger syntax. SQLite raises inside the trigger body,
        // while PostgreSQL needs a plpgsql function that the trigger calls.
        const bool sqlite = db.params().backend == DbBackend::SQLite;
        if (sqlite) {
            db.execute(QStringLiteral("CREATE TRIGGER no_delete BEFORE DELETE ON grupos "
                                      "BEGIN SELECT RAISE(ABORT, 'group is locked'); END"));
        } else {
            db.execute(QStringLiteral("CREATE FUNCTION no_delete() RETURNS trigger LANGUAGE plpgsql AS "
                                      "$$ BEGIN RAISE EXCEPTION 'group is locked'; END $$"));
            db.execute(QStringLiteral("CREATE TRIGGER no_delete BEFORE DELETE ON grupos "
                                      "FOR EACH ROW EXECUTE FUNCTION no_delete()"));
        }
        // The trigger's failure must reach the caller as a DbError that carries the database's own
        // text.
        try {
            service.deleteGroup(lab);
            QFAIL("the delete should fail");
        } catch (const DbError &error) {
            QVERIFY2(error.message().contains(u"group is locked"_qs), qPrintable(error.message()));
        }
        // Both of the lab's workstations still point at it, so any move to group 0 made before the
        // failed delete was rolled back.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM puestos WHERE grupo = :g"), {{QStringLiteral("g"), lab}}), 2);
        // PostgreSQL's DROP TRIGGER needs the table named; SQLite's form takes no table.
        db.execute(QStringLiteral("DROP TRIGGER no_delete") + (sqlite ? QString() : QStringLiteral(" ON grupos")));

        service.deleteGroup(lab);
        // PC1 and PC2 are now in group 0, while PC3 in the other group is untouched.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM puestos WHERE grupo = 0")), 2);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM puestos WHERE grupo = :g"), {{QStringLiteral("g"), other}}), 1);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM grupos WHERE ID = :g"), {{QStringLiteral("g"), lab}}), 0);

        // moveWorkstations and deleteWorkstations take the ids that addWorkstation returned.
        service.moveWorkstations({pc1}, other);
        QCOMPARE(count(db, QStringLiteral("SELECT grupo FROM puestos WHERE id = :i"), {{QStringLiteral("i"), pc1}}), other);
        service.renameGroup(other, QStringLiteral("O'ther"));
        // The uppercase lookup finds the new name, so the rename stored O'ther with its quote.
        QVERIFY(service.groupByName(u"O'THER"_qs).has_value());
        service.deleteWorkstations({pc1});
        // Of PC1, PC2 and PC3 only PC1 is removed, which leaves 2.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM puestos")), 2);
    }

    void macOwnerAndEdit_data() { TestDatabases::addBackendColumn(); }
    // macOwner names another workstation that holds the MAC. An empty MAC passed to
    // editWorkstation is stored as NULL.
    void macOwnerAndEdit()
    {
        DbConnection db;
        openFresh(db);
        MaintenanceService service(db);
        service.addWorkstation(QStringLiteral("PC1"), 0);
        service.addWorkstation(QStringLiteral("PC2"), 0);
        service.editWorkstation(QStringLiteral("PC1"), QStringLiteral("00-11-22-33-44-55"), 0);
        // Asking on behalf of PC1 leaves PC1 itself out, so no other owner is found and the result
        // is empty.
        QCOMPARE(service.macOwner(u"00-11-22-33-44-55"_qs, u"PC1"_qs), QString());
        QCOMPARE(service.macOwner(u"00-11-22-33-44-55"_qs, u"PC2"_qs), u"PC1"_qs);
        service.editWorkstation(QStringLiteral("PC1"), QString(), 0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM puestos WHERE mac IS NULL")), 2);
    }
};

// QTEST_MAIN creates the application object that the QWidget in the permission test needs.
QTEST_MAIN(tst_MaintenanceService)
#include "tst_MaintenanceService.moc"

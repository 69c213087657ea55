/*
 * Drives the operators dialog TFrmSupervisores through its named child widgets on a fresh database
 * for each backend, then reads OPERADORES back. Widgets are found by object name, typed into with
 * key events and clicked, so the dialog's own slots do the work. Message boxes are intercepted for
 * the whole run. Each text is kept in m_messages and answered with m_answer, which init resets to
 * Yes so that one test can answer No once. The rows helper turns each operator into
 * name/password/eight permission bits, so one string comparison checks a whole row.
 */
#include "TFrmSupervisores.h"
#include "db/DbConnection.h"
#include "lang/WindowLanguage.h"
#include "ui/MessageBoxes.h"

#include "TestDatabases.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>

using Permissions = std::array<bool, OperatorStore::PermissionCount>;

// The operators dialog driven through its widgets, on real databases.
class tst_TFrmSupervisores : public QObject
{
    Q_OBJECT

    TestDatabases m_dbs;
    QStringList m_messages;
    // The answer every intercepted question gets. A test sets it to No to turn down a deletion.
    MessageBoxes::Answer m_answer{MessageBoxes::Answer::Yes};

    // When no widget has that name, qFatal aborts the run instead of returning null, so a renamed
    // widget fails at once.
    template<typename T> static T *w(QWidget *dialog, const char *name)
    {
        auto *widget = dialog->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    static void click(QWidget *dialog, const char *name) { w<QAbstractButton>(dialog, name)->click(); }
    // Clearing first makes the edit hold exactly text. Key events make the dialog's edit handlers
    // run as they would for a user.
    static void type(QWidget *dialog, const char *name, const QString &text)
    {
        auto *edit = w<QLineEdit>(dialog, name);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // The dialog's own text for a key, so the expectations follow whatever language the dialog
    // loaded.
    static QString text(TFrmSupervisores &dialog, const char *key) { return dialog.text(QString::fromLatin1(key)); }
    static QStringList rows(DbConnection &db)
    {
        QStringList out;
        // Ordered by ID, so ADMIN comes first and the other operators follow in creation order.
        QSqlQuery q = db.run(QStringLiteral("SELECT NOMBRE, PASS, ACCESOQM, CONFPUE, GRUPOS, APAGA1, APAGATODOS, "
                                            "ACCESOCONF, ACCESOINF, ACCESOVISOR FROM OPERADORES ORDER BY ID"));
        while (q.next()) {
            QString row = q.value(0).toString() + u'/' + q.value(1).toString() + u'/';
            // Columns 2 to 9 are the eight flags from ACCESOQM to ACCESOVISOR, each written as 1
            // or 0. For example, ADMIN with every flag set reads ADMIN/s'cret/11111111.
            for (int i = 2; i < 10; ++i)
                row += q.value(i).toBool() ? u'1' : u'0';
            out.append(row);
        }
        return out;
    }
    void openFresh(DbConnection &db)
    {
        QFETCH(DbBackend, backend);
        // An unavailable backend skips only this data row, with TestDatabases' reason.
        if (!m_dbs.available(backend))
            QSKIP(qPrintable(m_dbs.skipReason(backend)));
        db.setParams(m_dbs.fresh(backend));
        db.open();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_dbs.startPostgres();
        MessageBoxes::setInterceptor([this](MessageBoxes::Icon, const QString &, const QString &text) {
            m_messages.append(text);
            return m_answer;
        });
    }
    void init()
    {
        m_messages.clear();
        m_answer = MessageBoxes::Answer::Yes;
    }

    void adminKeepsEverything_data() { TestDatabases::addBackendColumn(); }
    // ADMIN's row has two flags cleared, yet the dialog shows every permission. Only the password
    // can be edited, and the save writes all eight flags back as true. ADMIN can never be deleted.
    void adminKeepsEverything()
    {
        DbConnection db;
        openFresh(db);
        // Whatever ADMIN's row holds, the dialog shows and writes every permission.
        db.execute(QStringLiteral("UPDATE OPERADORES SET ACCESOQM = :f, CONFPUE = :f WHERE NOMBRE = 'ADMIN'"),
                   {{QStringLiteral("f"), false}});
        TFrmSupervisores dialog(db);
        QCOMPARE(w<QTreeWidget>(&dialog, "JvTreeView")->currentItem()->text(0), u"ADMIN"_qs);
        Permissions all;
        all.fill(true);
        QCOMPARE(dialog.shownPermissions(), all);
        QVERIFY(!w<QToolButton>(&dialog, "ToolTrash")->isEnabled());

        click(&dialog, "ToolMod");
        QVERIFY(!w<QLineEdit>(&dialog, "EditLogin")->isEnabled());
        QVERIFY(w<QLineEdit>(&dialog, "EditPass")->isEnabled());
        QVERIFY(!w<QPushButton>(&dialog, "BtnAll")->isEnabled());
        // The console list's items are not user-checkable here, so ADMIN's permissions cannot be
        // unticked.
        QVERIFY(!(w<QListWidget>(&dialog, "ListView")->item(0)->flags() & Qt::ItemIsUserCheckable));
        type(&dialog, "EditPass", QStringLiteral("s'cret"));
        type(&dialog, "EditPass_1", QStringLiteral("s'cret"));
        click(&dialog, "ToolSave");
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
        // The save wrote every flag as true, including the two cleared above.
        QCOMPARE(rows(db).first(), u"ADMIN/s'cret/11111111"_qs);

        QVERIFY(!w<QToolButton>(&dialog, "ToolTrash")->isEnabled());
        QCOMPARE(rows(db).size(), 1);
    }

    void createModifyDelete_data() { TestDatabases::addBackendColumn(); }
    void createModifyDelete()
    {
        DbConnection db;
        openFresh(db);
        TFrmSupervisores dialog(db);
        auto *tree = w<QTreeWidget>(&dialog, "JvTreeView");

        click(&dialog, "ToolAdd");
        QCOMPARE(dialog.state(), TFrmSupervisores::State::Creating);
        QVERIFY(!tree->isEnabled());
        // A new operator starts with all eight permissions false.
        QCOMPARE(dialog.shownPermissions(), Permissions{});
        // After the save below, BtnAll together with the first item of ListView2 read back as
        // 11111010.
        click(&dialog, "BtnAll");
        w<QListWidget>(&dialog, "ListView2")->item(0)->setCheckState(Qt::Checked);
        type(&dialog, "EditLogin", QStringLiteral("O'Neil"));

        // Refusals keep the dialog creating and write nothing.
        type(&dialog, "EditPass", QStringLiteral("abc"));
        // Passwords that differ are refused with PassIncorrecta.
        type(&dialog, "EditPass_1", QStringLiteral("abd"));
        click(&dialog, "ToolSave");
        QCOMPARE(m_messages, QStringList{text(dialog, "PassIncorrecta")});
        // Eleven characters are refused with PassLarga.
        type(&dialog, "EditPass", QStringLiteral("elevenchars"));
        type(&dialog, "EditPass_1", QStringLiteral("elevenchars"));
        m_messages.clear();
        click(&dialog, "ToolSave");
        QCOMPARE(m_messages, QStringList{text(dialog, "PassLarga")});
        QCOMPARE(dialog.state(), TFrmSupervisores::State::Creating);
        // Only ADMIN's row exists, so neither refusal wrote anything.
        QCOMPARE(rows(db).size(), 1);

        // Both empty is accepted; the new operator is selected afterwards.
        w<QLineEdit>(&dialog, "EditPass")->clear();
        w<QLineEdit>(&dialog, "EditPass_1")->clear();
        m_messages.clear();
        click(&dialog, "ToolSave");
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
        QCOMPARE(dialog.state(), TFrmSupervisores::State::Browsing);
        QCOMPARE(rows(db).last(), u"O'Neil//11111010"_qs);
        QCOMPARE(tree->currentItem()->text(0), u"O'Neil"_qs);
        QVERIFY(w<QToolButton>(&dialog, "ToolTrash")->isEnabled());

        // A name differing only in letter case clashes, as the database compares names.
        click(&dialog, "ToolAdd");
        // o'neil differs from O'Neil only in letter case, so it is refused with NombreExistente.
        type(&dialog, "EditLogin", QStringLiteral("o'neil"));
        click(&dialog, "ToolSave");
        QCOMPARE(m_messages, QStringList{text(dialog, "NombreExistente")});
        // Cancel returns to browsing and refills the fields from the selected O'Neil.
        click(&dialog, "ToolCancel");
        QCOMPARE(dialog.state(), TFrmSupervisores::State::Browsing);
        QCOMPARE(w<QLineEdit>(&dialog, "EditLogin")->text(), u"O'Neil"_qs);

        // Modify: "Deseleccionar todos" clears the console list only.
        click(&dialog, "ToolMod");
        QVERIFY(!w<QLineEdit>(&dialog, "EditLogin")->isEnabled());
        // BtnNone acts on the toolbox's current page, so page 0 is made current before it is
        // clicked.
        w<QToolBox>(&dialog, "JvScrollMax")->setCurrentIndex(0);
        click(&dialog, "BtnNone");
        m_messages.clear();
        click(&dialog, "ToolSave");
        QVERIFY(m_messages.isEmpty());
        // Of 11111010 only the seventh flag, ACCESOINF, survives; shownPermissions agrees at index
        // 6.
        QCOMPARE(rows(db).last(), u"O'Neil//00000010"_qs);
        QCOMPARE(dialog.shownPermissions(), (Permissions{false, false, false, false, false, false, true, false}));

        // Delete asks, then selects the lowest ID.
        m_answer = MessageBoxes::Answer::No;
        click(&dialog, "ToolTrash");
        QCOMPARE(rows(db).size(), 2);
        m_answer = MessageBoxes::Answer::Yes;
        m_messages.clear();
        click(&dialog, "ToolTrash");
        QCOMPARE(m_messages.size(), 1);
        // The question ends with the operator's name followed by " ?".
        QVERIFY(m_messages.first().endsWith(u"O'Neil ?"_qs));
        QCOMPARE(rows(db), QStringList{u"ADMIN//11111111"_qs});
        // Once O'Neil is gone, ADMIN, the lowest ID, becomes current.
        QCOMPARE(tree->currentItem()->text(0), u"ADMIN"_qs);
    }
};

QTEST_MAIN(tst_TFrmSupervisores)
#include "tst_TFrmSupervisores.moc"

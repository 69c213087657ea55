/*
 * Tests supervisor login without its dialog. initTestCase creates a fresh SQLite database and adds
 * two supervisors. One has a quote in its name, a password with ';' and '=', and only the ACCESOQM
 * permission. The other has an empty password and only ACCESOINF. Each database test builds a
 * TDatos and a SupervisorLogin for one permission column, calls connectTo, and then queries.
 * remember and preselected work on an IniDocument alone, with no database.
 */
#include "config/IniDocument.h"
#include "db/DbError.h"
#include "db/PasswordCipher.h"
#include "db/SupervisorLogin.h"
#include "db/TDatos.h"

#include "TestDatabases.h"

#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

// The login without its dialog: the chosen connection given straight to the program's, the
// supervisors it knows, the check of name, password and permission, and what config.ini
// remembers of who logged in.
class tst_SupervisorLogin : public QObject
{
    Q_OBJECT

    TestDatabases m_dbs;
    ConnectionParams m_params;

private Q_SLOTS:
    void initTestCase()
    {
        m_params = m_dbs.fresh(DbBackend::SQLite);
        DbConnection c;
        c.setParams(m_params);
        // The doubled quote is SQL escaping, so the stored name holds a single quote. The password
        // holds characters that are special in connection strings.
        c.execute(u"INSERT INTO OPERADORES (NOMBRE, PASS, ACCESOQM, ACCESOINF) VALUES ('o''neil', 'p;w=1', 1, 0)"_s);
        c.execute(u"INSERT INTO OPERADORES (NOMBRE, PASS, ACCESOQM, ACCESOINF) VALUES ('ana', '', 0, 1)"_s);
    }

    void connectsWithTheChosenParams()
    {
        TDatos datos(TDatos::Program::Console);
        // The column name chooses which permission the login checks.
        SupervisorLogin login(datos, u"ACCESOQM"_s);
        login.connectTo(m_params);
        // connectTo hands these exact parameters to the TDatos connection.
        QCOMPARE(datos.ADOConnection.params(), m_params);
        const QStringList names = login.supervisors();
        QVERIFY(names.contains(u"ADMIN"_s));
        QVERIFY(names.contains(u"o'neil"_s));
        // The count is three: the two supervisors inserted above plus ADMIN, which is already in
        // the fresh database.
        QCOMPARE(names.size(), 3);

        // A file that is not there is refused before anything connects to it.
        ConnectionParams missing = m_params;
        missing.databaseFile += u".missing"_s;
        TDatos other(TDatos::Program::Console);
        SupervisorLogin refused(other, u"ACCESOQM"_s);
        // A missing database file throws DbError. The connection keeps its old parameters, and no
        // empty file is created at that path.
        QVERIFY_THROWS_EXCEPTION(DbError, refused.connectTo(missing));
        QVERIFY(other.ADOConnection.params() != missing);
        QVERIFY(!QFileInfo::exists(missing.databaseFile));
    }

    void check_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("result");
        using R = SupervisorLogin::Result;
        QTest::newRow("admitted") << u"ACCESOQM"_s << u"o'neil"_s << u"p;w=1"_s << int(R::Admitted);
        // A wrong password returns Unknown, the same result as an unknown name.
        QTest::newRow("wrong password") << u"ACCESOQM"_s << u"o'neil"_s << u"p;w=2"_s << int(R::Unknown);
        // The quotes must be taken as part of the name, so this row gives Unknown like any other
        // unknown name.
        QTest::newRow("quote as injection") << u"ACCESOQM"_s << u"x' OR '1'='1"_s << u"x' OR '1'='1"_s
                                            << int(R::Unknown);
        // The empty password matches, but ACCESOQM is 0, so the result is NoPermission. The next
        // row admits the same supervisor for ACCESOINF.
        QTest::newRow("no permission") << u"ACCESOQM"_s << u"ana"_s << QString() << int(R::NoPermission);
        QTest::newRow("other program") << u"ACCESOINF"_s << u"ana"_s << QString() << int(R::Admitted);
    }

    void check()
    {
        QFETCH(QString, column);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, result);
        TDatos datos(TDatos::Program::Console);
        SupervisorLogin login(datos, column);
        login.connectTo(m_params);
        QCOMPARE(int(login.check(name, password)), result);
    }

    void remembered()
    {
        IniDocument ini;
        // Passing true stores the password encrypted, and DecryptText reads it back. Passing false
        // removes any stored password but keeps the name.
        SupervisorLogin::remember(ini, u"ana"_s, u"secret"_s, true);
        QVERIFY(ini.hasKey(u"OPERATOR"_s, u"ana"_s));
        QVERIFY(!ini.value(u"OPERATOR_PWD"_s, u"ana"_s).isEmpty());
        QCOMPARE(DecryptText(ini.value(u"OPERATOR_PWD"_s, u"ana"_s)), u"secret"_s);
        SupervisorLogin::remember(ini, u"ana"_s, u"secret"_s, false);
        QVERIFY(ini.hasKey(u"OPERATOR"_s, u"ana"_s));
        QVERIFY(!ini.hasKey(u"OPERATOR_PWD"_s, u"ana"_s));

        // The only supervisor who logged in here is offered first, whatever the case.
        const QStringList names{u"ADMIN"_s, u"ana"_s, u"bob"_s};
        // Only one name is remembered, so its position in the list, 1, is returned.
        QCOMPARE(SupervisorLogin::preselected(ini, names), 1);
        IniDocument upper;
        upper.setValue(u"OPERATOR"_s, u"BOB"_s, {});
        // The stored name BOB matches bob in the list, which gives index 2.
        QCOMPARE(SupervisorLogin::preselected(upper, names), 2);
        SupervisorLogin::remember(ini, u"bob"_s, {}, false);
        QCOMPARE(SupervisorLogin::preselected(ini, names), 0);   // two: the first of the list
        IniDocument gone;
        gone.setValue(u"OPERATOR"_s, u"zoe"_s, {});
        // A remembered name that is not in the list falls back to index 0.
        QCOMPARE(SupervisorLogin::preselected(gone, names), 0);
    }
};

QTEST_GUILESS_MAIN(tst_SupervisorLogin)
#include "tst_SupervisorLogin.moc"

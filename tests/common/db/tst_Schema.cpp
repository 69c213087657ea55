/*
 * Checks the database schema scripts and the data modules built on them, mostly once per backend
 * through the backend column that TestDatabases supplies. The statement text is inspected for all
 * three backends. Fresh SQLite and PostgreSQL databases are created and queried for required
 * tables and columns, seed rows, defaults, case rules for names and passwords, unique operator
 * names, quoting of WINDOW and the DateOnly function. It also checks how each TDatos program opens
 * its tables and reports missing schema.
 */
#include "TestDatabases.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbQuery.h"
#include "db/RequiredSchema.h"
#include "db/TDatos.h"

#include <QRegularExpression>
#include <QTest>

class tst_Schema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Started once; each test then asks m_dbs for a fresh database of its backend.
    void initTestCase() { m_dbs.startPostgres(); }

    void scriptsDeclareEveryBoundColumn_data();
    void scriptsDeclareEveryBoundColumn();
    void schemaCreatesEverything_data() { TestDatabases::addBackendColumn(); }
    void schemaCreatesEverything();
    void seedRows_data() { TestDatabases::addBackendColumn(); }
    void seedRows();
    void newWorkstationTakesDefaults_data() { TestDatabases::addBackendColumn(); }
    void newWorkstationTakesDefaults();
    void namesIgnoreCasePasswordsDoNot_data();
    void namesIgnoreCasePasswordsDoNot();
    void operatorNamesAreUnique_data() { TestDatabases::addBackendColumn(); }
    void operatorNamesAreUnique();
    void windowColumnIsQuoted_data() { TestDatabases::addBackendColumn(); }
    void windowColumnIsQuoted();
    void dateOnlyFunctionOnPostgres();
    void dataModulesOpenOnFreshSchema_data() { TestDatabases::addBackendColumn(); }
    void dataModulesOpenOnFreshSchema();
    void missingColumnOrTableIsReported_data() { TestDatabases::addBackendColumn(); }
    void missingColumnOrTableIsReported();

private:
    TestDatabases m_dbs;
};

// The SQL Server script cannot be run here: check its statements declare every bound
// table and column (the other two are checked for real below).
void tst_Schema::scriptsDeclareEveryBoundColumn_data()
{
    QTest::addColumn<DbBackend>("backend");
    QTest::newRow("SQLite") << DbBackend::SQLite;
    QTest::newRow("PostgreSQL") << DbBackend::PostgreSQL;
    QTest::newRow("SQL Server") << DbBackend::SqlServer;
}

void tst_Schema::scriptsDeclareEveryBoundColumn()
{
    QFETCH(DbBackend, backend);
    // The statements are matched as text, so the checks below depend on each statement lacking a
    // final semicolon, each CREATE TABLE starting with the table name, and each column declaration
    // starting on its own line.
    const QStringList statements = SqlDialect::forBackend(backend).schemaStatements();
    for (const QString &s : statements)
        QVERIFY2(!s.endsWith(QLatin1Char(';')), qPrintable(s));
    for (const RequiredTable &table : RequiredSchema::tables()) {
        // Finds the statement that opens with CREATE TABLE, the table name and a parenthesis, in
        // any letter case; a missing table fails with its name.
        const QRegularExpression head(QStringLiteral("^CREATE TABLE %1 \\(").arg(table.name),
                                      QRegularExpression::CaseInsensitiveOption);
        const auto it = std::find_if(statements.begin(), statements.end(),
                                     [&](const QString &s) { return head.match(s).hasMatch(); });
        QVERIFY2(it != statements.end(), qPrintable(table.name));
        for (const QString &column : table.columns) {
            // A column counts as declared when a new line, optional indentation, an optional
            // opening quote or bracket, the name, an optional closing mark and a space appear in
            // order. For example, a line "  [WINDOW] varchar" matches column WINDOW.
            const QRegularExpression declared(QStringLiteral("\\n\\s*[\"\\[]?%1[\"\\]]? ").arg(column),
                                              QRegularExpression::CaseInsensitiveOption);
            QVERIFY2(declared.match(*it).hasMatch(), qPrintable(table.name + QLatin1Char('.') + column));
        }
    }
    // SQLite is exempt; the other two scripts must create or replace dbo.DateOnly, which the
    // report queries call.
    if (backend != DbBackend::SQLite) {
        QVERIFY(std::any_of(statements.begin(), statements.end(), [](const QString &s) {
            return s.startsWith(QStringLiteral("CREATE FUNCTION dbo.DateOnly"))
                || s.startsWith(QStringLiteral("CREATE OR REPLACE FUNCTION dbo.DateOnly"));
        }));
    }
}

void tst_Schema::schemaCreatesEverything()
{
    QFETCH(DbBackend, backend);
    REQUIRE_BACKEND(m_dbs, backend);
    DbConnection db;
    db.setParams(m_dbs.fresh(backend));
    // An empty list means every table and column that RequiredSchema lists exists in the fresh
    // database.
    QCOMPARE(RequiredSchema::missing(db), QStringList());
}

void tst_Schema::seedRows()
{
    QFETCH(DbBackend, backend);
    REQUIRE_BACKEND(m_dbs, backend);
    DbConnection db;
    db.setParams(m_dbs.fresh(backend));
    DbQuery q(db);
    q.setSql(QStringLiteral("SELECT * FROM OPERADORES"));
    q.open();
    // A fresh database has exactly one operator, ADMIN, with an empty password stored as an empty
    // string rather than NULL.
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.asString(QStringLiteral("NOMBRE")), QStringLiteral("ADMIN"));
    QCOMPARE(q.asString(QStringLiteral("PASS")), QString());
    QVERIFY(!q.isNull(QStringLiteral("PASS")));
    // The columns after the first three in the required OPERADORES list must all read as true for
    // the seeded operator.
    for (const QString &column : RequiredSchema::table(QStringLiteral("OPERADORES"))->columns.mid(3))
        QVERIFY2(q.asBoolean(column), qPrintable(column));

    q.setSql(QStringLiteral("SELECT * FROM opciones"));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    // The single options row must have every column set, each reading as 0.
    for (const QString &column : q.columnNames()) {
        QVERIFY2(!q.isNull(column), qPrintable(column));
        QCOMPARE(q.asInteger(column), 0);
    }
}

void tst_Schema::newWorkstationTakesDefaults()
{
    QFETCH(DbBackend, backend);
    REQUIRE_BACKEND(m_dbs, backend);
    DbConnection db;
    db.setParams(m_dbs.fresh(backend));
    // execute returns the number of affected rows. The inserts give only HOST and GRUPO, so the
    // other columns show their defaults.
    QCOMPARE(db.execute(QStringLiteral("INSERT INTO PUESTOS (HOST,GRUPO) VALUES ('PC01',3)")), 1);
    db.execute(QStringLiteral("INSERT INTO PUESTOS (HOST,GRUPO) VALUES ('PC02',0)"));
    DbQuery q(db);
    q.setSql(QStringLiteral("SELECT * FROM puestos ORDER BY ID"));
    q.open();
    QCOMPARE(q.recordCount(), 2);
    const int firstId = q.asInteger(QStringLiteral("ID"));
    QVERIFY(firstId > 0);
    QCOMPARE(q.asString(QStringLiteral("Host")), QStringLiteral("PC01"));
    QCOMPARE(q.asInteger(QStringLiteral("grupo")), 3);
    // Among the omitted columns, sinconex and volumen take defaults equal to 0, while mac has none
    // and stays NULL.
    QCOMPARE(q.asString(QStringLiteral("sinconex")), QStringLiteral("0"));
    QCOMPARE(q.asInteger(QStringLiteral("volumen")), 0);
    QVERIFY(!q.isNull(QStringLiteral("volumen")));
    QVERIFY(q.isNull(QStringLiteral("mac")));
    q.next();
    // The second insert gets a larger generated ID.
    QVERIFY(q.asInteger(QStringLiteral("id")) > firstId);
}

void tst_Schema::namesIgnoreCasePasswordsDoNot_data()
{
    QTest::addColumn<DbBackend>("backend");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("rows");
    const struct
    {
        const char *name;
        const char *sql;
        int rows;
    } cases[] = {
        {"host lower", "SELECT id FROM puestos WHERE host = 'pc01'", 1},
        {"host mixed", "SELECT id FROM puestos WHERE HOST = 'Pc01'", 1},
        {"host other", "SELECT id FROM puestos WHERE host = 'pc02'", 0},
        {"group name", "SELECT ID FROM grupos WHERE Nombre = 'AULA 1'", 1},
        {"operator name", "SELECT * FROM OPERADORES WHERE NOMBRE = 'admin' AND PASS = ''", 1},
        {"password exact", "SELECT * FROM OPERADORES WHERE NOMBRE = 'Pepe' AND PASS = 'Secret'", 1},
        {"password case", "SELECT * FROM OPERADORES WHERE NOMBRE = 'pepe' AND PASS = 'secret'", 0},
        {"password upper", "SELECT * FROM OPERADORES WHERE NOMBRE = 'PEPE' AND PASS = 'SECRET'", 0},
        {"mac", "SELECT id FROM puestos WHERE mac = '00-1a-2b-3c-4d-5e'", 1},
    };
    // Each case runs on SQLite and PostgreSQL, giving 18 rows named by backend and case; SQL
    // Server has no row here.
    for (const DbBackend backend : {DbBackend::SQLite, DbBackend::PostgreSQL}) {
        for (const auto &c : cases) {
            QTest::addRow("%s %s", backend == DbBackend::SQLite ? "SQLite" : "PostgreSQL", c.name)
                << backend << QString::fromLatin1(c.sql) << c.rows;
        }
    }
}

void tst_Schema::namesIgnoreCasePasswordsDoNot()
{
    QFETCH(DbBackend, backend);
    QFETCH(QString, sql);
    QFETCH(int, rows);
    REQUIRE_BACKEND(m_dbs, backend);
    // Static, so the rows of one backend share a single seeded database: the first row for a
    // backend creates and fills it, and later rows reuse its params. The cases rely on this seed:
    // PC01, Aula 1, Pepe with Secret, and an upper-case MAC.
    static std::map<DbBackend, ConnectionParams> prepared;
    if (!prepared.count(backend)) {
        DbConnection setup;
        setup.setParams(m_dbs.fresh(backend));
        setup.execute(QStringLiteral("INSERT INTO puestos (host, grupo, mac) VALUES ('PC01', 0, '00-1A-2B-3C-4D-5E')"));
        setup.execute(QStringLiteral("INSERT INTO grupos (Nombre) VALUES ('Aula 1')"));
        setup.execute(QStringLiteral("INSERT INTO OPERADORES (NOMBRE, PASS) VALUES ('Pepe', 'Secret')"));
        prepared[backend] = setup.params();
    }
    DbConnection db;
    db.setParams(prepared[backend]);
    DbQuery q(db);
    q.setSql(sql);
    q.open();
    QCOMPARE(q.recordCount(), rows);
}

void tst_Schema::operatorNamesAreUnique()
{
    QFETCH(DbBackend, backend);
    REQUIRE_BACKEND(m_dbs, backend);
    DbConnection db;
    db.setParams(m_dbs.fresh(backend));
    // The seed already holds ADMIN, so inserting Admin must fail, which shows that the uniqueness
    // ignores letter case.
    QVERIFY_THROWS_EXCEPTION(DbError, db.execute(QStringLiteral("INSERT INTO OPERADORES (NOMBRE) VALUES ('Admin')")));
}

void tst_Schema::windowColumnIsQuoted()
{
    QFETCH(DbBackend, backend);
    REQUIRE_BACKEND(m_dbs, backend);
    DbConnection db;
    db.setParams(m_dbs.fresh(backend));
    // The dialect's quoting of WINDOW is used in both the insert and the select; the result is
    // then looked up by its lower-case name.
    const QString window = db.dialect().quoteIdentifier(QStringLiteral("WINDOW"));
    db.execute(QStringLiteral("INSERT INTO FILTERS (TYPE, ") + window + QStringLiteral(") VALUES (2, :w)"),
               {{QStringLiteral("w"), QStringLiteral("Calculadora")}});
    DbQuery q(db);
    q.setSql(QStringLiteral("SELECT TYPE, ") + window + QStringLiteral(" FROM FILTERS WHERE TYPE = 2"));
    q.open();
    QCOMPARE(q.asString(QStringLiteral("window")), QStringLiteral("Calculadora"));
}

void tst_Schema::dateOnlyFunctionOnPostgres()
{
    REQUIRE_BACKEND(m_dbs, DbBackend::PostgreSQL);
    DbConnection db;
    db.setParams(m_dbs.fresh(DbBackend::PostgreSQL));
    // Three timestamps on either side of midnight around 5 March 2024.
    db.execute(QStringLiteral("INSERT INTO LOG_HTTP (DATE, DOMINIO) VALUES ('2024-03-05 23:59:59', 'a.com'),"
                              " ('2024-03-06 00:00:00', 'b.com'), ('2024-03-04 12:00:00', 'c.com')"));
    DbQuery q(db);
    // The reports' original form of the period, with both days whole.
    q.setSql(QStringLiteral("SELECT dbo.DateOnly(DATE) AS D FROM LOG_HTTP WHERE dbo.DateOnly(DATE) BETWEEN :p1 AND :p2"));
    // With both bounds on 5 March, only 23:59:59 on the 5th survives, because DateOnly drops the
    // time. Midnight on the 6th and noon on the 4th fall outside, and the returned value is
    // midnight of the 5th.
    q.setParam(QStringLiteral("p1"), QDate(2024, 3, 5));
    q.setParam(QStringLiteral("p2"), QDate(2024, 3, 5));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.asDateTime(QStringLiteral("d")), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
}

void tst_Schema::dataModulesOpenOnFreshSchema()
{
    QFETCH(DbBackend, backend);
    REQUIRE_BACKEND(m_dbs, backend);
    const ConnectionParams params = m_dbs.fresh(backend);
    // Each program opens its tables on the same fresh database; the reports program names its
    // options table Options, the others opciones.
    for (const auto program : {TDatos::Program::Console, TDatos::Program::Reports, TDatos::Program::Viewer}) {
        TDatos datos(program);
        datos.ADOConnection.setParams(params);
        datos.openTables();
        DbTable *options = datos.table(program == TDatos::Program::Reports ? QStringLiteral("Options")
                                                                           : QStringLiteral("opciones"));
        QVERIFY(options);
        QVERIFY(options->isOpen());
        // The seeded single row must be there, and edit on this table must throw DbError.
        QCOMPARE(options->rowCount(), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, options->edit());
    }
    TDatos console(TDatos::Program::Console);
    console.ADOConnection.setParams(params);
    console.openTables();
    // The console program must also have opened each of these tables by name.
    for (const char *name : {"Grupos", "Opciones", "Copias", "Impresoras", "TContador", "Puestos", "UDart"})
        QVERIFY2(console.table(QLatin1String(name)) && console.table(QLatin1String(name))->isOpen(), name);
    QCOMPARE(console.table(QStringLiteral("Puestos"))->columnNames().size(), 26);
}

void tst_Schema::missingColumnOrTableIsReported()
{
    QFETCH(DbBackend, backend);
    REQUIRE_BACKEND(m_dbs, backend);
    DbConnection db;
    db.setParams(m_dbs.fresh(backend));
    // Dropping one required column must make missing report exactly that column as table.column.
    db.execute(QStringLiteral("ALTER TABLE puestos DROP COLUMN libre"));
    QCOMPARE(RequiredSchema::missing(db), QStringList{QStringLiteral("puestos.libre")});
    {
        TDatos console(TDatos::Program::Console);
        console.ADOConnection.setParams(db.params());
        try {
            // openTables must throw, and the DbError message must name the missing column.
            console.openTables();
            QFAIL("openTables accepted a missing column");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("puestos.libre")), qPrintable(e.message()));
        }
        // The reports program binds no puestos: unaffected.
        TDatos reports(TDatos::Program::Reports);
        reports.ADOConnection.setParams(db.params());
        reports.openTables();
    }
    db.execute(QStringLiteral("DROP TABLE udart"));
    // A dropped table is reported by its name alone, after the missing column, and the console
    // again refuses to open.
    QCOMPARE(RequiredSchema::missing(db), (QStringList{QStringLiteral("puestos.libre"), QStringLiteral("udart")}));
    TDatos console(TDatos::Program::Console);
    console.ADOConnection.setParams(db.params());
    QVERIFY_THROWS_EXCEPTION(DbError, console.openTables());
}

QTEST_GUILESS_MAIN(tst_Schema)
#include "tst_Schema.moc"

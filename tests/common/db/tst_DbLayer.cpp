#include "TestDatabases.h"
#include "db/ConnectionParams.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbQuery.h"
#include "db/DbTable.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTest>

#include <thread>

Q_DECLARE_METATYPE(ConnectionParams)

class tst_DbLayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_dbs.startPostgres(); }

    void textRoundTrips_data();
    void textRoundTrips();
    void textParses_data();
    void textParses();
    void malformedTextIsRejected_data();
    void malformedTextIsRejected();
    void pgConnInfo_data();
    void pgConnInfo();
    void malformedConnInfoIsRejected_data();
    void malformedConnInfoIsRejected();
    void odbcString_data();
    void odbcString();
    void placeholders_data();
    void placeholders();

    void openFailuresCarryDriverText();
    void queryReadsRowsAndNulls_data() { TestDatabases::addBackendColumn(); }
    void queryReadsRowsAndNulls();
    void queryErrors_data() { TestDatabases::addBackendColumn(); }
    void queryErrors();
    void tableEditsInsertsDeletes_data() { TestDatabases::addBackendColumn(); }
    void tableEditsInsertsDeletes();
    void tableRefreshSeesOtherWriters_data() { TestDatabases::addBackendColumn(); }
    void tableRefreshSeesOtherWriters();
    void sqliteWriterWaitsForTheOther();

private:
    DbConnection &fresh(DbBackend backend, DbConnection &db)
    {
        db.setParams(m_dbs.fresh(backend));
        return db;
    }
    TestDatabases m_dbs;
};

namespace {

ConnectionParams make(DbBackend backend, const QString &fileOrHost, int port, const QString &database, bool osAuth,
                      const QString &user, const QString &password, const QString &options = {})
{
    ConnectionParams p;
    p.backend = backend;
    if (backend == DbBackend::SQLite)
        p.databaseFile = fileOrHost;
    else
        p.host = fileOrHost;
    p.port = port;
    p.database = database;
    p.osAuthentication = osAuth;
    p.user = user;
    p.password = password;
    p.options = options;
    return p;
}

const auto SQLite = DbBackend::SQLite;
const auto PG = DbBackend::PostgreSQL;
const auto MSSQL = DbBackend::SqlServer;

} // namespace

void tst_DbLayer::textRoundTrips_data()
{
    QTest::addColumn<ConnectionParams>("params");
    QTest::newRow("sqlite") << make(SQLite, QStringLiteral("/opt/palvorin/database/sql_plv_2009.db"), 0, {}, false, {}, {});
    QTest::newRow("sqlite odd path") << make(SQLite, QStringLiteral(" /tmp/a;b=c \"q\".db"), 0, {}, false, {}, {});
    QTest::newRow("pg") << make(PG, QStringLiteral("db.local"), 5433, QStringLiteral("sql_plv_2009"), false,
                                QStringLiteral("plv_2009"), QStringLiteral("s3cret"));
    QTest::newRow("pg os auth") << make(PG, QStringLiteral("/run/postgresql"), 0, QStringLiteral("d"), true,
                                        QStringLiteral("me"), {});
    QTest::newRow("pg hostile password") << make(PG, QStringLiteral("h"), 0, QStringLiteral("d"), false, QStringLiteral("u"),
                                                 QStringLiteral("a;b=\"c\" '\\ "));
    QTest::newRow("pg empty password") << make(PG, QStringLiteral("h"), 0, QStringLiteral("d"), false, QStringLiteral("u"), {});
    QTest::newRow("pg options") << make(PG, QStringLiteral("h"), 0, QStringLiteral("d"), false, QStringLiteral("u"),
                                        QStringLiteral("p"), QStringLiteral("connect_timeout='5';sslmode='require'"));
    QTest::newRow("mssql instance") << make(MSSQL, QStringLiteral("SERVER\\SQLEXPRESS"), 0, QStringLiteral("sql_plv_2009"),
                                            false, QStringLiteral("sa"), QStringLiteral("p;w"));
    QTest::newRow("mssql port") << make(MSSQL, QStringLiteral("sqlhost"), 1433, QStringLiteral("d"), true, {}, {});
}

void tst_DbLayer::textRoundTrips()
{
    QFETCH(ConnectionParams, params);
    const QString text = params.toText();
    QCOMPARE(ConnectionParams::fromText(text), params);
    QVERIFY(!params.serverText().contains(QStringLiteral("s3cret")));
}

void tst_DbLayer::textParses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ConnectionParams>("expected");
    QTest::newRow("sqlite") << QStringLiteral("Provider=SQLite;Data Source=/x/y.db;")
                            << make(SQLite, QStringLiteral("/x/y.db"), 0, {}, false, {}, {});
    QTest::newRow("keys any case, spaces, no final ;")
        << QStringLiteral(" provider = postgresql ; HOST = h ; port=5432;database=d;user id=u;password=p ")
        << make(PG, QStringLiteral("h"), 5432, QStringLiteral("d"), false, QStringLiteral("u"), QStringLiteral("p"));
    QTest::newRow("quoted") << QStringLiteral("Provider=PostgreSQL;Host=h;Database=d;User ID=u;Password=\" a;\"\"b\" ;")
                            << make(PG, QStringLiteral("h"), 0, QStringLiteral("d"), false, QStringLiteral("u"),
                                    QStringLiteral(" a;\"b"));
    QTest::newRow("integrated drops password")
        << QStringLiteral("Provider=PostgreSQL;Host=h;Database=d;Password=x;Integrated Security=SSPI;")
        << make(PG, QStringLiteral("h"), 0, QStringLiteral("d"), true, {}, {});
    QTest::newRow("the old provider string")
        << QStringLiteral("PROVIDER=SQLOLEDB.1;Data Source=SRV\\SQLEXPRESS;Initial Catalog=sql_plv_2009;uid=plv_2009;pwd=;")
        << make(MSSQL, QStringLiteral("SRV\\SQLEXPRESS"), 0, QStringLiteral("sql_plv_2009"), false,
                QStringLiteral("plv_2009"), {});
    QTest::newRow("old windows auth")
        << QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Data Source=SRV;")
        << make(MSSQL, QStringLiteral("SRV"), 0, {}, true, {}, {});
}

void tst_DbLayer::textParses()
{
    QFETCH(QString, text);
    QFETCH(ConnectionParams, expected);
    QCOMPARE(ConnectionParams::fromText(text), expected);
}

void tst_DbLayer::malformedTextIsRejected_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("empty") << QString() << QStringLiteral("Provider");
    QTest::newRow("no provider") << QStringLiteral("Data Source=/x.db;") << QStringLiteral("Provider");
    QTest::newRow("unknown provider") << QStringLiteral("Provider=Oracle;Host=h;") << QStringLiteral("Oracle");
    QTest::newRow("unknown key") << QStringLiteral("Provider=SQLite;Data Source=/x.db;Colour=red;") << QStringLiteral("Colour");
    QTest::newRow("no =") << QStringLiteral("Provider=SQLite;/x.db;") << QStringLiteral("/x.db");
    QTest::newRow("unterminated quote") << QStringLiteral("Provider=SQLite;Data Source=\"/x.db;") << QStringLiteral("Unterminated");
    QTest::newRow("text after quote") << QStringLiteral("Provider=SQLite;Data Source=\"/x\".db;") << QStringLiteral("after");
    QTest::newRow("bad port") << QStringLiteral("Provider=PostgreSQL;Host=h;Port=54x;") << QStringLiteral("54x");
    QTest::newRow("port out of range") << QStringLiteral("Provider=PostgreSQL;Host=h;Port=70000;") << QStringLiteral("70000");
    QTest::newRow("sqlite without file") << QStringLiteral("Provider=SQLite;") << QStringLiteral("file");
    QTest::newRow("sql server without server") << QStringLiteral("Provider=ODBC;Database=d;") << QStringLiteral("server");
}

void tst_DbLayer::malformedTextIsRejected()
{
    QFETCH(QString, text);
    QFETCH(QString, messagePart);
    try {
        ConnectionParams::fromText(text);
        QFAIL("accepted");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(messagePart, Qt::CaseInsensitive), qPrintable(e.message()));
    }
}

void tst_DbLayer::pgConnInfo_data()
{
    QTest::addColumn<QString>("conninfo");
    QTest::addColumn<ConnectionParams>("expected");
    QTest::newRow("plain") << QStringLiteral("host=db port=5433 dbname=sql_plv_2009 user=plv password=pw")
                           << make(PG, QStringLiteral("db"), 5433, QStringLiteral("sql_plv_2009"), false,
                                   QStringLiteral("plv"), QStringLiteral("pw"));
    QTest::newRow("quotes and escapes") << QStringLiteral("host = 'my host' password='it\\'s \\\\ x' user=a\\ b")
                                        << make(PG, QStringLiteral("my host"), 0, {}, false, QStringLiteral("a b"),
                                                QStringLiteral("it's \\ x"));
    QTest::newRow("no password: os authentication") << QStringLiteral("dbname=d")
                                                    << make(PG, {}, 0, QStringLiteral("d"), true, {}, {});
    QTest::newRow("empty password is a password") << QStringLiteral("dbname=d password=''")
                                                  << make(PG, {}, 0, QStringLiteral("d"), false, {}, {});
    QTest::newRow("options") << QStringLiteral("host=h connect_timeout=5 sslmode=require options='-c x=1'")
                             << make(PG, QStringLiteral("h"), 0, {}, true, {}, {},
                                     QStringLiteral("connect_timeout='5';sslmode='require';options='-c x=1'"));
    QTest::newRow("hostaddr alone") << QStringLiteral("hostaddr=127.0.0.1 dbname=d")
                                    << make(PG, QStringLiteral("127.0.0.1"), 0, QStringLiteral("d"), true, {}, {});
    QTest::newRow("hostaddr and host") << QStringLiteral("host=db hostaddr=127.0.0.1")
                                       << make(PG, QStringLiteral("db"), 0, {}, true, {}, {},
                                               QStringLiteral("hostaddr='127.0.0.1'"));
    QTest::newRow("uri") << QStringLiteral("postgresql://u:p%40ss@db:5434/plv?sslmode=disable")
                         << make(PG, QStringLiteral("db"), 5434, QStringLiteral("plv"), false, QStringLiteral("u"),
                                 QStringLiteral("p@ss"), QStringLiteral("sslmode='disable'"));
}

void tst_DbLayer::pgConnInfo()
{
    QFETCH(QString, conninfo);
    QFETCH(ConnectionParams, expected);
    QCOMPARE(ConnectionParams::fromPgConnInfo(conninfo), expected);
}

void tst_DbLayer::malformedConnInfoIsRejected_data()
{
    QTest::addColumn<QString>("conninfo");
    QTest::newRow("missing =") << QStringLiteral("host db");
    QTest::newRow("unterminated") << QStringLiteral("host='db");
    QTest::newRow("unknown key") << QStringLiteral("host=db colour=red");
    QTest::newRow("bad port") << QStringLiteral("port=abc");
    QTest::newRow("; in option") << QStringLiteral("application_name='a;b'");
}

void tst_DbLayer::malformedConnInfoIsRejected()
{
    QFETCH(QString, conninfo);
    QVERIFY_THROWS_EXCEPTION(DbError, ConnectionParams::fromPgConnInfo(conninfo));
}

void tst_DbLayer::odbcString_data()
{
    QTest::addColumn<ConnectionParams>("params");
    QTest::addColumn<QString>("expected");
    QTest::newRow("instance") << make(MSSQL, QStringLiteral("SRV\\SQLEXPRESS"), 0, QStringLiteral("plv"), false,
                                      QStringLiteral("sa"), QStringLiteral("pw"))
                              << QStringLiteral("Driver={FreeTDS};Server=SRV\\SQLEXPRESS;Database=plv;UID=sa;PWD=pw;"
                                                "TDS_Version=7.4;ClientCharset=UTF-8;");
    QTest::newRow("host,port") << make(MSSQL, QStringLiteral("srv,1444"), 0, QStringLiteral("plv"), false,
                                       QStringLiteral("sa"), QStringLiteral("p;}w"))
                               << QStringLiteral("Driver={FreeTDS};Server=srv;Port=1444;Database=plv;UID=sa;PWD={p;}}w};"
                                                 "TDS_Version=7.4;ClientCharset=UTF-8;");
    QTest::newRow("trusted") << make(MSSQL, QStringLiteral("srv"), 1433, {}, true, {}, {})
                             << QStringLiteral("Driver={FreeTDS};Server=srv;Port=1433;Trusted_Connection=Yes;"
                                               "TDS_Version=7.4;ClientCharset=UTF-8;");
}

void tst_DbLayer::odbcString()
{
    QFETCH(ConnectionParams, params);
    QFETCH(QString, expected);
    QCOMPARE(params.odbcConnectionString(), expected);
}

void tst_DbLayer::placeholders_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("period") << QStringLiteral("SELECT * FROM LOG_HTTP WHERE DATE >= :p1 AND DATE < :p2 AND x = :P1")
                            << QStringList{QStringLiteral("p1"), QStringLiteral("p2")};
    QTest::newRow("quoted and casts") << QStringLiteral("SELECT ':no', \":no\", [:no], x::text, a:b -- :no\nFROM t WHERE y=:yes")
                                      << QStringList{QStringLiteral("yes")};
    QTest::newRow("doubled quote") << QStringLiteral("SELECT 'it''s :no' WHERE a = :v_1")
                                   << QStringList{QStringLiteral("v_1")};
}

void tst_DbLayer::placeholders()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QCOMPARE(DbConnection::placeholderNames(sql), names);
}

void tst_DbLayer::openFailuresCarryDriverText()
{
    QTemporaryDir dir;
    DbConnection sqlite;
    sqlite.setParams(make(SQLite, dir.filePath(QStringLiteral("missing.db")), 0, {}, false, {}, {}));
    sqlite.setCreateIfMissing(false);
    QVERIFY_THROWS_EXCEPTION(DbError, sqlite.open());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing.db"))));

    REQUIRE_BACKEND(m_dbs, PG);
    // A loopback port nobody listens on.
    int port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    DbConnection pg;
    pg.setParams(make(PG, QStringLiteral("127.0.0.1"), port, QStringLiteral("d"), false, QStringLiteral("u"),
                      QStringLiteral("p")));
    try {
        pg.open();
        QFAIL("opened");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("connect"), Qt::CaseInsensitive), qPrintable(e.message()));
    }
    QVERIFY(!pg.isOpen());
    // The right port but a database that is not there: the server's own message.
    pg.setParams(m_dbs.cluster().params(QStringLiteral("no_such_db")));
    try {
        pg.open();
        QFAIL("opened");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("no_such_db")), qPrintable(e.message()));
    }
}

void tst_DbLayer::queryReadsRowsAndNulls()
{
    QFETCH(DbBackend, backend);
    REQUIRE_BACKEND(m_dbs, backend);
    DbConnection db;
    fresh(backend, db);
    db.close();
    DbQuery q(db);
    // A query on a closed connection opens it; values go in as parameters.
    q.setSql(QStringLiteral("INSERT INTO puestos (host, grupo, ip, passvnc) VALUES (:h, :g, :ip, :pv)"));
    q.setParam(QStringLiteral("h"), QStringLiteral("PC'01"));
    q.setParam(QStringLiteral("g"), 2);
    q.setParam(QStringLiteral(":ip"), QVariant());
    q.setParam(QStringLiteral("pv"), QString());
    QCOMPARE(q.execSql(), 1);
    QVERIFY(db.isOpen());
    db.execute(QStringLiteral("INSERT INTO puestos (host, grupo) VALUES ('PC02', 1)"));

    q.setSql(QStringLiteral("SELECT * FROM puestos WHERE grupo >= :min ORDER BY host"));
    q.clearParams();
    q.setParam(QStringLiteral("MIN"), 1);
    q.open();
    QCOMPARE(q.recordCount(), 2);
    QVERIFY(!q.eof());
    QCOMPARE(q.asString(QStringLiteral("HOST")), QStringLiteral("PC'01"));
    QCOMPARE(q.asInteger(QStringLiteral("Grupo")), 2);
    QVERIFY(q.isNull(QStringLiteral("ip")));
    QCOMPARE(q.asString(QStringLiteral("ip")), QString());
    QCOMPARE(q.asInteger(QStringLiteral("estado")), 0);
    QCOMPARE(q.asBoolean(QStringLiteral("aci")), false);
    QCOMPARE(q.value(QStringLiteral("passvnc")), QVariant(QString()));  // empty text, not NULL
    QVERIFY(!q.isNull(QStringLiteral("passvnc")));
    q.next();
    QCOMPARE(q.asString(QStringLiteral("host")), QStringLiteral("PC02"));
    q.next();
    QVERIFY(q.eof());
    QVERIFY(q.value(QStringLiteral("host")).isNull());
    q.next();
    QVERIFY(q.eof());
    q.first();
    QCOMPARE(q.asString(QStringLiteral("host")), QStringLiteral("PC'01"));

    q.setSql(QStringLiteral("UPDATE puestos SET volumen = 7"));
    QCOMPARE(q.execSql(), 2);
    q.setSql(QStringLiteral("SELECT host FROM puestos WHERE 1 = 0"));
    q.open();
    QCOMPARE(q.recordCount(), 0);
    QVERIFY(q.eof());
    QVERIFY(q.value(QStringLiteral("host")).isNull());
}

void tst_DbLayer::queryErrors()
{
    QFETCH(DbBackend, backend);
    REQUIRE_BACKEND(m_dbs, backend);
    DbConnection db;
    fresh(backend, db);
    DbQuery q(db);
    const auto messageOf = [&](const std::function<void()> &f) {
        try {
            f();
        } catch (const DbError &e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    };
    q.setSql(QStringLiteral("SELECT * FROM no_such_table"));
    QVERIFY(messageOf([&] { q.open(); }).contains(QStringLiteral("no_such_table")));
    QVERIFY(!q.isOpen());
    q.setSql(QStringLiteral("SELEC 1"));
    QVERIFY(messageOf([&] { q.open(); }).contains(QStringLiteral("syntax"), Qt::CaseInsensitive));
    q.setSql(QStringLiteral("SELECT NOMBRE FROM OPERADORES WHERE NOMBRE = :n"));
    QVERIFY(messageOf([&] { q.open(); }).contains(QStringLiteral(":n")));
    q.setParam(QStringLiteral("n"), QStringLiteral("ADMIN"));
    q.open();
    QVERIFY(messageOf([&] { q.value(QStringLiteral("NOMBRES")); }).contains(QStringLiteral("NOMBRES")));
    QVERIFY(messageOf([&] { q.asInteger(QStringLiteral("NOMBRE")); }).contains(QStringLiteral("ADMIN")));
    QVERIFY(messageOf([&] {
                db.execute(QStringLiteral("INSERT INTO OPERADORES (NOMBRE) VALUES (NULL)"));
            }).contains(QStringLiteral("nombre"), Qt::CaseInsensitive));
    // The connection stays usable after errors.
    q.open();
    QCOMPARE(q.recordCount(), 1);
}

void tst_DbLayer::tableEditsInsertsDeletes()
{
    QFETCH(DbBackend, backend);
    REQUIRE_BACKEND(m_dbs, backend);
    DbConnection db;
    fresh(backend, db);
    DbTable puestos(db, QStringLiteral("puestos"));
    puestos.open();
    QCOMPARE(puestos.rowCount(), 0);
    QVERIFY_THROWS_EXCEPTION(DbError, puestos.setValue(QStringLiteral("host"), QStringLiteral("x")));

    // Insert with host and grupo only: the rest takes the database defaults.
    for (const char *host : {"PC01", "pc02"}) {
        puestos.insert();
        puestos.setValue(QStringLiteral("HOST"), QLatin1String(host));
        puestos.setValue(QStringLiteral("grupo"), 4);
        puestos.post();
    }
    QCOMPARE(puestos.rowCount(), 2);
    QCOMPARE(puestos.position(), 1);
    const int secondId = puestos.value(QStringLiteral("ID")).toInt();
    QVERIFY(secondId > 1);
    QCOMPARE(puestos.value(QStringLiteral("sinconex")).toString(), QStringLiteral("0"));
    QCOMPARE(puestos.value(QStringLiteral("volumen")).toInt(), 0);
    QVERIFY(puestos.value(QStringLiteral("mac")).isNull());

    QVERIFY(puestos.locate(QStringLiteral("host"), QStringLiteral("PC02")));
    QCOMPARE(puestos.value(QStringLiteral("id")).toInt(), secondId);
    QVERIFY(!puestos.locate(QStringLiteral("host"), QStringLiteral("PC02"), false));
    QCOMPARE(puestos.value(QStringLiteral("id")).toInt(), secondId);
    QVERIFY(puestos.locate(QStringLiteral("id"), QString::number(secondId)));

    puestos.edit();
    puestos.setValue(QStringLiteral("sinconex"), QStringLiteral("1"));
    puestos.setValue(QStringLiteral("mac"), QStringLiteral("00-11-22-33-44-55"));
    puestos.setValue(QStringLiteral("aci"), 1);     // a boolean column given an integer
    puestos.setValue(QStringLiteral("ip"), QVariant());
    QCOMPARE(puestos.value(QStringLiteral("sinconex")).toString(), QStringLiteral("1"));
    puestos.post();
    QCOMPARE(puestos.value(QStringLiteral("aci")), QVariant(true));

    DbQuery check(db);
    check.setSql(QStringLiteral("SELECT * FROM puestos WHERE id = :id"));
    check.setParam(QStringLiteral("id"), secondId);
    check.open();
    QCOMPARE(check.asString(QStringLiteral("sinconex")), QStringLiteral("1"));
    QCOMPARE(check.asString(QStringLiteral("mac")), QStringLiteral("00-11-22-33-44-55"));
    QVERIFY(check.asBoolean(QStringLiteral("aci")));
    QCOMPARE(check.asString(QStringLiteral("host")), QStringLiteral("pc02"));

    // Cancel leaves the row as it was.
    puestos.edit();
    puestos.setValue(QStringLiteral("host"), QStringLiteral("changed"));
    puestos.cancel();
    QCOMPARE(puestos.value(QStringLiteral("host")).toString(), QStringLiteral("pc02"));

    QVERIFY(puestos.locate(QStringLiteral("host"), QStringLiteral("pc01")));
    puestos.deleteRow();
    QCOMPARE(puestos.rowCount(), 1);
    check.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM puestos"));
    check.open();
    QCOMPARE(check.asInteger(QStringLiteral("n")), 1);

    // An insert that sets nothing: every column at its default.
    DbTable grupos(db, QStringLiteral("grupos"), QStringLiteral("ID"));
    grupos.open();
    grupos.insert();
    grupos.post();
    QCOMPARE(grupos.rowCount(), 1);
    QVERIFY(grupos.value(QStringLiteral("id")).toInt() > 0);
    QVERIFY(grupos.value(QStringLiteral("nombre")).isNull());

    QVERIFY_THROWS_EXCEPTION(DbError, puestos.value(QStringLiteral("no_column")));
    DbTable opciones(db, QStringLiteral("opciones"), QString());
    opciones.open();
    QVERIFY(opciones.isReadOnly());
    QVERIFY_THROWS_EXCEPTION(DbError, opciones.insert());
    QVERIFY_THROWS_EXCEPTION(DbError, opciones.deleteRow());
    DbTable wrongKey(db, QStringLiteral("opciones"), QStringLiteral("id"));
    QVERIFY_THROWS_EXCEPTION(DbError, wrongKey.open());
}

void tst_DbLayer::tableRefreshSeesOtherWriters()
{
    QFETCH(DbBackend, backend);
    REQUIRE_BACKEND(m_dbs, backend);
    DbConnection db;
    fresh(backend, db);
    for (const char *name : {"A", "B", "C"})
        db.execute(QStringLiteral("INSERT INTO grupos (Nombre) VALUES (:n)"), {{QStringLiteral("n"), QLatin1String(name)}});
    DbTable grupos(db, QStringLiteral("grupos"), QStringLiteral("ID"));
    grupos.open();
    QVERIFY(grupos.locate(QStringLiteral("nombre"), QStringLiteral("b")));
    const QVariant id = grupos.value(QStringLiteral("ID"));

    DbConnection other;
    other.setParams(db.params());
    other.execute(QStringLiteral("DELETE FROM grupos WHERE Nombre = 'A'"));
    other.execute(QStringLiteral("UPDATE grupos SET Nombre = 'B2' WHERE Nombre = 'B'"));
    QCOMPARE(grupos.value(QStringLiteral("nombre")).toString(), QStringLiteral("B"));
    grupos.refresh();
    QCOMPARE(grupos.rowCount(), 2);
    QCOMPARE(grupos.value(QStringLiteral("ID")), id);
    QCOMPARE(grupos.value(QStringLiteral("nombre")).toString(), QStringLiteral("B2"));

    // The current row vanished: the position stays in range.
    other.execute(QStringLiteral("DELETE FROM grupos"));
    grupos.refresh();
    QCOMPARE(grupos.rowCount(), 0);
    QVERIFY(grupos.eof());
}

// Two programs on one database file: a writer waits for the other's transaction.
void tst_DbLayer::sqliteWriterWaitsForTheOther()
{
    DbConnection first;
    fresh(SQLite, first);
    first.beginTransaction();
    first.execute(QStringLiteral("INSERT INTO grupos (Nombre) VALUES ('first')"));
    QString secondError = QStringLiteral("not run");
    const ConnectionParams params = first.params();
    std::thread second([&] {
        try {
            DbConnection db;
            db.setParams(params);
            db.execute(QStringLiteral("INSERT INTO grupos (Nombre) VALUES ('second')"));
            secondError.clear();
        } catch (const DbError &e) {
            secondError = e.message();
        }
    });
    QThread::msleep(300);
    first.commit();
    second.join();
    QCOMPARE(secondError, QString());
    DbQuery q(first);
    q.setSql(QStringLiteral("SELECT Nombre FROM grupos ORDER BY ID"));
    q.open();
    QCOMPARE(q.recordCount(), 2);
}

QTEST_GUILESS_MAIN(tst_DbLayer)
#include "tst_DbLayer.moc"

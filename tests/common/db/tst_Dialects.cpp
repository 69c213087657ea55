/*
 * Checks SqlDialect in three ways. It compares the SQL Server text it renders, checks how it
 * splits scripts into statements, and runs the generated SQL on SQLite and PostgreSQL to see that
 * both agree on second differences, text functions, date truncation, booleans, literal quoting and
 * whole-day periods, and that the period filter is served by an index. Data functions use addRows
 * to emit one row per backend with the backend first; each test fetches it, passes it to
 * REQUIRE_BACKEND and reuses the connection that connection() keeps for that backend. The last
 * test covers how SQLite stores timestamp text through triggers and when a file is reopened.
 */
#include "TestDatabases.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbQuery.h"
#include "db/SqlDialect.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

class tst_Dialects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void sqlServerRendering_data();
    void sqlServerRendering();
    void splitStatements();
    void secondsBetween_data();
    void secondsBetween();
    void textFunctions_data();
    void textFunctions();
    void dateOnlyAndBooleans_data() { TestDatabases::addBackendColumn(); }
    void dateOnlyAndBooleans();
    void quoteLiteralRoundTrips_data() { TestDatabases::addBackendColumn(); }
    void quoteLiteralRoundTrips();
    void periodTakesWholeDays_data();
    void periodTakesWholeDays();
    void periodFilterUsesIndex_data();
    void periodFilterUsesIndex();
    void sqliteTimestampsStoredCanonical();

private:
    DbConnection &connection(DbBackend backend);
    TestDatabases m_dbs;
    std::map<DbBackend, std::unique_ptr<DbConnection>> m_connections;
};

// Every case becomes two rows, e.g. "SQLite zero" and "PostgreSQL zero". The backend is streamed
// first, so data functions must declare the backend column first; fill then appends the remaining
// columns in their declared order.
static void addRows(const char *name, const std::function<void(QTestData &)> &fill)
{
    for (const DbBackend backend : {DbBackend::SQLite, DbBackend::PostgreSQL}) {
        QTestData &row = QTest::addRow("%s %s", backend == DbBackend::SQLite ? "SQLite" : "PostgreSQL", name);
        row << backend;
        fill(row);
    }
}

void tst_Dialects::initTestCase()
{
    // Runs once before any data row, so PostgreSQL rows can get a connection.
    m_dbs.startPostgres();
}

// One database per backend, shared by the evaluation tests (each works on its own rows).
DbConnection &tst_Dialects::connection(DbBackend backend)
{
    // operator[] inserts an empty pointer the first time a backend is asked for, and it is filled
    // once on a fresh database. Later rows for the same backend get the same connection and see
    // the rows left behind, which is why each test first deletes from the tables it uses.
    auto &c = m_connections[backend];
    if (!c) {
        c = std::make_unique<DbConnection>();
        c->setParams(m_dbs.fresh(backend));
    }
    return *c;
}

void tst_Dialects::sqlServerRendering_data()
{
    // The rendered strings are built here, so each row carries its SQL and the test function only
    // compares text; no SQL Server database is needed.
    const SqlDialect &d = SqlDialect::forBackend(DbBackend::SqlServer);
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    QTest::newRow("dateOnly") << d.dateOnly(QStringLiteral("DATE")) << QStringLiteral("dbo.DateOnly(DATE)");
    QTest::newRow("seconds") << d.secondsBetween(QStringLiteral("TIME_START"), QStringLiteral("TIME_END"))
                             << QStringLiteral("DATEDIFF(second, TIME_START, TIME_END)");
    QTest::newRow("length") << d.length(QStringLiteral("URL")) << QStringLiteral("LEN(URL)");
    QTest::newRow("substring") << d.substring(QStringLiteral("URL"), QStringLiteral("8"), QStringLiteral("3"))
                               << QStringLiteral("SUBSTRING(URL, 8, 3)");
    // The pattern is '%' followed by the argument, with %, _ and [ escaped by a backslash and the
    // quote doubled: 50%_[x]'s becomes %50\%\_\[x]''s inside N'...' with ESCAPE '\'.
    QTest::newRow("endsWith") << d.endsWith(QStringLiteral("URL"), QStringLiteral("50%_[x]'s"))
                              << QStringLiteral("URL LIKE N'%50\\%\\_\\[x]''s' ESCAPE '\\'");
    QTest::newRow("identity") << d.identityColumn() << QStringLiteral("int IDENTITY(1,1) PRIMARY KEY");
    QTest::newRow("true") << d.boolLiteral(true) << QStringLiteral("1");
    QTest::newRow("false") << d.boolLiteral(false) << QStringLiteral("0");
    // A closing bracket inside the name is doubled: WIN]DOW gives [WIN]]DOW].
    QTest::newRow("identifier") << d.quoteIdentifier(QStringLiteral("WIN]DOW")) << QStringLiteral("[WIN]]DOW]");
    // With no bounds given the range is half-open and bound by :p1 and :p2, the names
    // periodTakesWholeDays sets.
    QTest::newRow("period") << d.periodFilter(QStringLiteral("DATE")) << QStringLiteral("(DATE >= :p1 AND DATE < :p2)");
    QTest::newRow("insert") << d.insertReturning(QStringLiteral("grupos"), {QStringLiteral("Nombre")},
                                                 {QStringLiteral(":v0")}, QStringLiteral("ID"))
                            << QStringLiteral("INSERT INTO grupos (Nombre) OUTPUT INSERTED.ID VALUES (:v0)");
    // Every quote is doubled: the three quotes in O'Brien''s become six, inside the outer pair.
    QTest::newRow("literal") << SqlDialect::quoteLiteral(QStringLiteral("O'Brien''s")) << QStringLiteral("'O''Brien''''s'");
    // PostgreSQL lowercases the name inside double quotes, while SQLite keeps the case and doubles
    // an embedded double quote.
    QTest::newRow("pg identifier") << SqlDialect::forBackend(DbBackend::PostgreSQL).quoteIdentifier(QStringLiteral("WINDOW"))
                                   << QStringLiteral("\"window\"");
    QTest::newRow("sqlite identifier") << SqlDialect::forBackend(DbBackend::SQLite).quoteIdentifier(QStringLiteral("a\"b"))
                                       << QStringLiteral("\"a\"\"b\"");
}

void tst_Dialects::sqlServerRendering()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void tst_Dialects::splitStatements()
{
    const QString script = QStringLiteral("-- heading; not a statement;\n"
                                          "CREATE TABLE a (\n  x int -- trailing; comment kept\n);\n"
                                          "CREATE FUNCTION f() AS BEGIN RETURN 1; END\n"
                                          "go\n"
                                          "INSERT INTO a VALUES ('x;y');   \n"
                                          "\n"
                                          "SELECT 1");
    // Per the expected list: a comment line is dropped while a comment after code is kept, leading
    // blanks are cut from lines, a "go" line ends a statement, a semicolon inside a line (the
    // function body, the quoted 'x;y') does not split, and the last statement needs no terminator.
    QCOMPARE(SqlDialect::splitStatements(script),
             (QStringList{QStringLiteral("CREATE TABLE a (\nx int -- trailing; comment kept\n)"),
                          QStringLiteral("CREATE FUNCTION f() AS BEGIN RETURN 1; END"),
                          QStringLiteral("INSERT INTO a VALUES ('x;y')"), QStringLiteral("SELECT 1")}));
}

void tst_Dialects::secondsBetween_data()
{
    QTest::addColumn<DbBackend>("backend");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QVariant>("seconds");
    // 28 Feb 2024 lies before a leap day, so a two-day offset crosses 29 Feb.
    const QDate d(2024, 2, 28);
    const auto at = [&](int day, int h, int m, int s, int ms = 0) { return QDateTime(d.addDays(day), QTime(h, m, s, ms)); };
    // Worked cases: 10:00:01 to 10:01:00 is 59; 23:59:59 on 28 Feb to 00:00:01 on 1 Mar is 86400 +
    // 2; 10:00:00.900 to 10:00:01.100 is 0.2 s yet expected 1, so whole-second boundaries crossed
    // are counted; a reversed pair is -10; a missing end gives NULL.
    const struct
    {
        const char *name;
        QDateTime start;
        QDateTime end;
        QVariant seconds;
    } cases[] = {
        {"zero", at(0, 10, 0, 0), at(0, 10, 0, 0), 0},
        {"minute", at(0, 10, 0, 1), at(0, 10, 1, 0), 59},
        {"over midnight and leap day", at(0, 23, 59, 59), at(2, 0, 0, 1), 86400 + 2},
        {"second boundary", at(0, 10, 0, 0, 900), at(0, 10, 0, 1, 100), 1},
        {"negative", at(0, 10, 0, 10), at(0, 10, 0, 0), -10},
        {"open interval", at(0, 10, 0, 0), QDateTime(), QVariant()},
    };
    for (const auto &c : cases)
        addRows(c.name, [&](QTestData &row) { row << c.start << c.end << c.seconds; });
}

void tst_Dialects::secondsBetween()
{
    QFETCH(DbBackend, backend);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QVariant, seconds);
    REQUIRE_BACKEND(m_dbs, backend);
    DbConnection &db = connection(backend);
    const SqlDialect &d = db.dialect();
    db.execute(QStringLiteral("DELETE FROM log_sessions"));
    // An invalid end is bound as a null QVariant, so TIME_END is stored as NULL.
    db.execute(QStringLiteral("INSERT INTO log_sessions (USUARIO, TIME_START, TIME_END) VALUES ('u', :s, :e)"),
               {{QStringLiteral("s"), d.timestampValue(start)},
                {QStringLiteral("e"), end.isValid() ? d.timestampValue(end) : QVariant()}});
    DbQuery q(db);
    q.setSql(QStringLiteral("SELECT ") + d.secondsBetween(QStringLiteral("TIME_START"), QStringLiteral("TIME_END"))
             + QStringLiteral(" AS S FROM log_sessions"));
    q.open();
    // Nullness is checked first; the integer is compared only when a value is expected.
    QCOMPARE(q.isNull(QStringLiteral("s")), seconds.isNull());
    if (!seconds.isNull())
        QCOMPARE(q.asInteger(QStringLiteral("s")), seconds.toInt());
}

void tst_Dialects::textFunctions_data()
{
    QTest::addColumn<DbBackend>("backend");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");
    const struct
    {
        const char *name;
        const char *kind;
        QString text;
        const char *argument;
        const char *expected;
    } cases[] = {
        {"length", "length", QStringLiteral("www.example.com"), "", "15"},
        {"length accents", "length", QStringLiteral("años ñandú"), "", "10"},
        {"length empty", "length", QString(), "", "0"},
        {"substring", "substring", QStringLiteral("http://host/x"), "8", "host"},
        {"substring past end", "substring", QStringLiteral("abc"), "3", "c"},
        {"ends with", "endsWith", QStringLiteral("www.example.com"), ".com", "1"},
        {"ends with other case", "endsWith", QStringLiteral("WWW.EXAMPLE.COM"), ".com", "1"},
        {"does not end with", "endsWith", QStringLiteral("www.example.com.ar"), ".com", "0"},
        {"wildcards are literal", "endsWith", QStringLiteral("a50xyoff"), "50%_off", "0"},
        {"wildcards matched", "endsWith", QStringLiteral("a50%_off"), "50%_off", "1"},
        {"backslash", "endsWith", QStringLiteral("C:\\dir\\app.exe"), "\\app.exe", "1"},
        {"quote", "endsWith", QStringLiteral("it's"), "'s", "1"},
    };
    for (const auto &c : cases) {
        addRows(c.name, [&](QTestData &row) {
            row << QString::fromLatin1(c.kind) << c.text << QString::fromLatin1(c.argument) << QString::fromLatin1(c.expected);
        });
    }
}

void tst_Dialects::textFunctions()
{
    QFETCH(DbBackend, backend);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    REQUIRE_BACKEND(m_dbs, backend);
    DbConnection &db = connection(backend);
    const SqlDialect &d = db.dialect();
    db.execute(QStringLiteral("DELETE FROM FILTERS"));
    db.execute(QStringLiteral("INSERT INTO FILTERS (TYPE, HTTP) VALUES (0, :t)"), {{QStringLiteral("t"), text}});
    QString expr;
    // endsWith is a condition, so it is wrapped in CASE to yield 1 or 0 on both backends;
    // substring always asks for 4 characters.
    if (kind == u"length")
        expr = d.length(QStringLiteral("HTTP"));
    else if (kind == u"substring")
        expr = d.substring(QStringLiteral("HTTP"), argument, QStringLiteral("4"));
    else
        expr = QStringLiteral("CASE WHEN ") + d.endsWith(QStringLiteral("HTTP"), argument) + QStringLiteral(" THEN 1 ELSE 0 END");
    DbQuery q(db);
    q.setSql(QStringLiteral("SELECT ") + expr + QStringLiteral(" AS R FROM FILTERS"));
    q.open();
    // Reading the result as a string lets numbers and text share one expected column.
    QCOMPARE(q.asString(QStringLiteral("r")), expected);
}

void tst_Dialects::dateOnlyAndBooleans()
{
    QFETCH(DbBackend, backend);
    REQUIRE_BACKEND(m_dbs, backend);
    DbConnection &db = connection(backend);
    const SqlDialect &d = db.dialect();
    db.execute(QStringLiteral("DELETE FROM log_service"));
    // 23:59:59 is the last second of the day: dateOnly must drop the time without moving to the
    // next day, so the result reads back as midnight of 5 Mar.
    db.execute(QStringLiteral("INSERT INTO log_service (EQUIPO, TYPE, TIME) VALUES ('PC', 1, :t)"),
               {{QStringLiteral("t"), d.timestampValue(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)))}});
    DbQuery q(db);
    q.setSql(QStringLiteral("SELECT ") + d.dateOnly(QStringLiteral("TIME")) + QStringLiteral(" AS D FROM log_service"));
    q.open();
    QCOMPARE(q.asDateTime(QStringLiteral("d")), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));

    // With no WHERE this sets every operator row; a record count of 1 then means the fresh
    // database holds one, and both flags must read back as QVariant booleans.
    db.execute(QStringLiteral("UPDATE OPERADORES SET ACCESOQM = ") + d.boolLiteral(false)
               + QStringLiteral(", ACCESOINF = ") + d.boolLiteral(true));
    q.setSql(QStringLiteral("SELECT ACCESOQM, ACCESOINF FROM OPERADORES WHERE ACCESOINF = ") + d.boolLiteral(true));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.value(QStringLiteral("accesoqm")), QVariant(false));
    QCOMPARE(q.value(QStringLiteral("accesoinf")), QVariant(true));
}

void tst_Dialects::quoteLiteralRoundTrips()
{
    QFETCH(DbBackend, backend);
    REQUIRE_BACKEND(m_dbs, backend);
    DbConnection &db = connection(backend);
    // The quoted text is spliced straight into the SQL. The inputs include a lone quote, a pair of
    // quotes, a text that would end the statement and start a comment if its quote were not
    // doubled, and a backslash before a quote; each must be stored and found unchanged.
    for (const QString &text : {QStringLiteral("O'Brien"), QStringLiteral("''"), QStringLiteral("a'; DROP TABLE grupos; --"),
                                QStringLiteral("back\\slash'")}) {
        db.execute(QStringLiteral("INSERT INTO grupos (Nombre) VALUES (") + SqlDialect::quoteLiteral(text) + QLatin1Char(')'));
        DbQuery q(db);
        q.setSql(QStringLiteral("SELECT Nombre FROM grupos WHERE Nombre = ") + SqlDialect::quoteLiteral(text));
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.asString(QStringLiteral("nombre")), text);
    }
}

void tst_Dialects::periodTakesWholeDays_data()
{
    QTest::addColumn<DbBackend>("backend");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    // Three logged tables with their time columns; the table name doubles as the row name.
    for (const auto &[table, column] : {std::pair{"LOG_HTTP", "DATE"}, {"LOG_APPS", "TIME_START"}, {"log_service", "TIME"}}) {
        addRows(table, [&](QTestData &row) { row << QString::fromLatin1(table) << QString::fromLatin1(column); });
    }
}

// Rows at the edges of day D; a D..D period must take exactly the rows of D.
void tst_Dialects::periodTakesWholeDays()
{
    QFETCH(DbBackend, backend);
    QFETCH(QString, table);
    QFETCH(QString, column);
    REQUIRE_BACKEND(m_dbs, backend);
    DbConnection &db = connection(backend);
    const SqlDialect &d = db.dialect();
    // 31 Dec is used so the next day falls in the next year.
    const QDate day(2024, 12, 31);
    db.execute(QStringLiteral("DELETE FROM ") + table);
    // EQUIPO carries a tag, so the selected rows can be checked as all "in".
    const auto insert = [&](const QVariant &when, const QString &tag) {
        db.execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (EQUIPO, ") + column
                       + QStringLiteral(") VALUES (:tag, :t)"),
                   {{QStringLiteral("tag"), tag}, {QStringLiteral("t"), when}});
    };
    const auto at = [&](int dayOffset, QTime time) { return d.timestampValue(QDateTime(day.addDays(dayOffset), time)); };
    insert(at(-1, QTime(23, 59, 59)), QStringLiteral("before"));
    insert(at(0, QTime(0, 0, 0)), QStringLiteral("in"));
    insert(at(0, QTime(12, 30, 0)), QStringLiteral("in"));
    insert(at(0, QTime(23, 59, 59)), QStringLiteral("in"));
    insert(at(1, QTime(0, 0, 0)), QStringLiteral("after"));
    // Expected counts: PostgreSQL has 3 "in" rows, SQLite 4 with the ISO one. The two-day period
    // adds the "after" rows: 3+1=4 and 4+2=6.
    if (backend == DbBackend::SQLite) {
        // The ISO form other writers may store.
        insert(QStringLiteral("2024-12-31T23:59:59.999"), QStringLiteral("in"));
        insert(QStringLiteral("2024-12-30T23:59:59.999"), QStringLiteral("before"));
        insert(QStringLiteral("2025-01-01T00:00:00"), QStringLiteral("after"));
    }
    DbQuery q(db);
    // The 00:00 row of the next day must fall outside and 23:59:59.999 inside, so p2 must lie
    // after the day's last instant and no later than the next midnight.
    q.setSql(QStringLiteral("SELECT EQUIPO FROM ") + table + QStringLiteral(" WHERE ") + d.periodFilter(column));
    q.setParam(QStringLiteral("p1"), d.periodStart(day));
    q.setParam(QStringLiteral("p2"), d.periodEnd(day));
    q.open();
    QCOMPARE(q.recordCount(), backend == DbBackend::SQLite ? 4 : 3);
    for (q.first(); !q.eof(); q.next())
        QCOMPARE(q.asString(QStringLiteral("equipo")), QStringLiteral("in"));

    // A two-day period over the year's end.
    q.setParam(QStringLiteral("p2"), d.periodEnd(day.addDays(1)));
    q.open();
    QCOMPARE(q.recordCount(), backend == DbBackend::SQLite ? 6 : 4);
}

void tst_Dialects::periodFilterUsesIndex_data()
{
    periodTakesWholeDays_data();
}

void tst_Dialects::periodFilterUsesIndex()
{
    QFETCH(DbBackend, backend);
    QFETCH(QString, table);
    QFETCH(QString, column);
    REQUIRE_BACKEND(m_dbs, backend);
    DbConnection &db = connection(backend);
    const SqlDialect &d = db.dialect();
    // Literal bounds: PostgreSQL cannot prepare an EXPLAIN.
    const QString select = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ")
        + d.periodFilter(column, QStringLiteral("'2024-01-01'"), QStringLiteral("'2024-02-01'"));
    DbQuery q(db);
    if (backend == DbBackend::SQLite) {
        q.setSql(QStringLiteral("EXPLAIN QUERY PLAN ") + select);
    } else {
        // The test tables are tiny, so the planner could prefer a sequential scan; turning it off
        // makes an index plan appear if the filter can use one. It is reset afterwards because the
        // connection is shared with later tests.
        db.execute(QStringLiteral("SET enable_seqscan = off"));
        q.setSql(QStringLiteral("EXPLAIN ") + select);
    }
    q.open();
    QStringList plan;
    for (q.first(); !q.eof(); q.next())
        plan << q.asString(q.columnNames().constLast());
    if (backend == DbBackend::PostgreSQL)
        db.execute(QStringLiteral("RESET enable_seqscan"));
    const QString text = plan.join(QLatin1Char('\n'));
    // SQLite: "SEARCH ... USING INDEX ix_...", PostgreSQL: "Index Scan using ix_..." or "Bitmap Index Scan on ix_...".
    QVERIFY2(QRegularExpression(QStringLiteral("(USING INDEX|Index Scan using|Index Scan on) ix_log_")).match(text).hasMatch(),
             qPrintable(text));
}

QTEST_GUILESS_MAIN(tst_Dialects)
#include "tst_Dialects.moc"

static QStringList sessionRows(DbConnection &db)
{
    // Each row becomes "user|start|end", ordered by TIME_START; a NULL end leaves the text after
    // the last bar empty.
    QSqlQuery q = db.run(QStringLiteral("SELECT USUARIO, TIME_START, TIME_END FROM log_sessions ORDER BY TIME_START"));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|')
                + q.value(2).toString();
    return rows;
}

// SQLite keeps timestamps as text: whatever form a writer uses, the stored form is the blank
// one, so that text order (ORDER BY, the period's range on the index) is time order. A file
// made before this is brought up to date when it is opened.
void tst_Dialects::sqliteTimestampsStoredCanonical()
{
    // The parameters are kept so a second connection can reopen the same file later.
    const ConnectionParams params = m_dbs.fresh(DbBackend::SQLite);
    {
        DbConnection db;
        db.setParams(params);
        // Writes use several forms: 'T' with milliseconds, the blank form, a bound QDateTime, and
        // an UPDATE in 'T' form. All read back blank-separated with .500 kept, and in time order
        // c, a, b.
        db.execute(QStringLiteral("INSERT INTO log_sessions (USUARIO, TIME_START, TIME_END) "
                                  "VALUES ('a', '2024-03-20T10:11:12.500', '2024-03-20T11:00:00')"));
        db.execute(QStringLiteral("INSERT INTO log_sessions (USUARIO, TIME_START) VALUES ('b', '2024-03-20 10:11:13')"));
        db.execute(QStringLiteral("INSERT INTO log_sessions (USUARIO, TIME_START) VALUES ('c', :t)"),
                   {{QStringLiteral("t"), QDateTime(QDate(2024, 3, 20), QTime(10, 11, 11))}});
        db.execute(QStringLiteral("UPDATE log_sessions SET TIME_END = '2024-03-20T12:00:00' WHERE USUARIO = 'b'"));
        QCOMPARE(sessionRows(db), (QStringList{QStringLiteral("c|2024-03-20 10:11:11|"),
                                               QStringLiteral("a|2024-03-20 10:11:12.500|2024-03-20 11:00:00"),
                                               QStringLiteral("b|2024-03-20 10:11:13|2024-03-20 12:00:00")}));

        // As a file made before the triggers: none, and a row in the 'T' form.
        QSqlQuery q = db.run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'"));
        QStringList triggers;
        while (q.next())
            triggers << q.value(0).toString();
        // Ends the query on sqlite_master before the DROP TRIGGER statements change the schema.
        q = QSqlQuery();
        // A fresh file holds 12 triggers; dropping them all makes the file look like one made
        // before the triggers.
        QCOMPARE(triggers.size(), 12);
        for (const QString &name : std::as_const(triggers))
            db.execute(QStringLiteral("DROP TRIGGER ") + name);
        db.execute(QStringLiteral("INSERT INTO log_sessions (USUARIO, TIME_START) VALUES ('d', '2024-03-20T10:11:12')"));
        // Without triggers the 'T' form stays as written.
        QCOMPARE(sessionRows(db).last(), QStringLiteral("d|2024-03-20T10:11:12|"));
    }
    DbConnection db;
    db.setParams(params);
    // On reopening, d is stored in the blank form and sorts second (10:11:11, 10:11:12,
    // 10:11:12.500), and all 12 triggers are back.
    QCOMPARE(sessionRows(db).at(1), QStringLiteral("d|2024-03-20 10:11:12|"));
    QSqlQuery q = db.run(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 12);
}

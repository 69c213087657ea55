// The log importers and the agents' role, driven through the built palvorin-db as a site
// would run them, on SQLite files and on the throwaway PostgreSQL cluster.

#include "TestDatabases.h"
#include "db/DbConnection.h"
#include "db/DbError.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The outcome of one palvorin-db run. exitCode stays -1 when the process timed out or did not exit
// normally; out and err hold its standard output and error decoded as UTF-8.
struct Run
{
    int exitCode{-1};
    QString out;
    QString err;
};

// Squid native lines: time elapsed client code/status bytes method URL user hierarchy type.
// 1765540800 is 2025-12-12 12:00:00 UTC (the tests run the tool with TZ=UTC).
const QByteArray squidLog =
    // 1: a user of the proxy, a workstation known by its address
    "1765540800.123    143 127.0.0.12 TCP_MISS/200 1234 GET http://www.Example.com/index.html alice DIRECT/93.184.216.34 text/html\n"
    // 2: CONNECT names host:port; no user: the one logged on at PC07 at that time
    "1765540801.000     12 127.0.0.12 TCP_TUNNEL/200 5000 CONNECT secure.example.org:443 - HIER_DIRECT/127.0.1.1 -\n"
    // 3: an IPv6 client, refused by an access rule, a user with a quote (URL-escaped)
    "1765540802.000      0 ::1 TCP_DENIED/403 3900 GET http://blocked.example.net/x.exe o%27brien HIER_NONE/- text/html\n"
    // 4: a 403 the proxy answered itself; the client given IPv4-mapped
    "1765540803.000      0 ::ffff:127.0.0.12 NONE/403 3900 GET http://ads.example.net/ - HIER_NONE/- text/html\n"
    // 5: a 403 of the site itself is a visit served; a user with a plain quote; unknown client
    "1765540804.000      0 127.0.0.99 TCP_MISS/403 3900 GET https://user@forbidden.example.net:8443/a?b o'neil DIRECT/127.0.1.1 text/html\n"
    // 6: garbage
    "this is no squid line\n"
    // 7: proxy housekeeping, no visit
    "1765540805.000      0 127.0.0.12 NONE_NONE/000 0 - error:transaction-end-before-headers - HIER_NONE/- -\n"
    // 8: cut short
    "1765540806.000      0 127.0.0.12 TCP_MISS/200 1 GET http://short\n"
    // 9: an IPv6 literal host; a client later than the second session
    "1765540900.000      5 127.0.0.12 TCP_MISS/200 10 GET http://[2001:DB8::1]:8080/ - DIRECT/2001:db8::1 text/html\n"
    // 10: no line end yet
    "1765540901.000      5 127.0.0.12 TCP_MISS/200 10 GET http://unfinished.example/ - DIRECT/127.0.1.1 text/html";

const QStringList squidRows{
    QStringLiteral("alice|PC07|2025-12-12 12:00:00|www.example.com|http://www.Example.com/index.html|0"),
    QStringLiteral("maria|PC07|2025-12-12 12:00:01|secure.example.org|secure.example.org:443|0"),
    QStringLiteral("o'brien|::1|2025-12-12 12:00:02|blocked.example.net|http://blocked.example.net/x.exe|1"),
    QStringLiteral("maria|PC07|2025-12-12 12:00:03|ads.example.net|http://ads.example.net/|1"),
    QStringLiteral("o'neil|127.0.0.99|2025-12-12 12:00:04|forbidden.example.net|https://user@forbidden.example.net:8443/a?b|0"),
    QStringLiteral("juan|PC07|2025-12-12 12:01:40|2001:db8::1|http://[2001:DB8::1]:8080/|0"),
};

QByteArray squidLine(qint64 time, const char *domain)
{
    return QByteArray::number(time) + ".000 1 127.0.0.12 TCP_MISS/200 10 GET http://" + domain
           + "/ - DIRECT/127.0.1.1 text/html\n";
}

// CUPS page_log lines: printer user job [date] page copies billing host job-name media sides.
const QByteArray cupsLog =
    // job 12: three pages, two copies each, made by the printer; its lines mixed with job 13's
    "Laser1 alice 12 [12/Dec/2025:10:00:00 +0100] 1 2 - 127.0.0.12 Informe anual.pdf iso_a4 one-sided\n"
    "Laser1 alice 12 [12/Dec/2025:10:00:05 +0100] 2 2 - 127.0.0.12 Informe anual.pdf iso_a4 one-sided\n"
    "Color2 bob 13 [12/Dec/2025:10:00:06 +0100] 1 1 acme pc09.school.lan - iso_a4 two-sided\n"
    "Laser1 alice 12 [12/Dec/2025:10:00:09 +0100] 3 2 - 127.0.0.12 Informe anual.pdf iso_a4 one-sided\n"
    // job 13 again: copies made by software repeat the page numbers (2 pages x 2)
    "Color2 bob 13 [12/Dec/2025:10:00:10 +0100] 2 1 acme pc09.school.lan - iso_a4 two-sided\n"
    "Color2 bob 13 [12/Dec/2025:10:00:11 +0100] 1 1 acme pc09.school.lan - iso_a4 two-sided\n"
    "Color2 bob 13 [12/Dec/2025:10:00:12 +0100] 2 1 acme pc09.school.lan - iso_a4 two-sided\n"
    // a bad date: reported, nothing written
    "Laser1 eve 15 [12/Dec/2025:10:00:30] 1 1 - 127.0.0.12 x iso_a4 one-sided\n"
    // job 14: only a total line; Laser1 moving on completes job 12
    "Laser1 o'hara 14 [12/Dec/2025:10:01:00 +0100] total 7 - ::1 notas.txt iso_a4 one-sided\n";

// The LOG_PRINTERS rows expected from cupsLog, ordered by DATE. The +0100 stamps are stored in
// UTC, so 10:00:00 becomes 09:00:00. Job 12 has pages 1 to 3 with 2 copies each, giving copies 2
// and pages 3. Job 13 repeats pages 1 and 2 with 1 copy, giving 2 and 2. Job 14's total line gives
// 1 and 7. Job 13's "-" job name becomes an empty DOCUMENTO, and its host pc09.school.lan is
// stored as pc09.
const QStringList cupsRows{
    QStringLiteral("alice|PC07|Laser1|2025-12-12 09:00:00|Informe anual.pdf|2|3|1"),
    QStringLiteral("bob|pc09|Color2|2025-12-12 09:00:06||2|2|1"),
    QStringLiteral("o'hara|::1|Laser1|2025-12-12 09:01:00|notas.txt|1|7|1"),
};

} // namespace

// Each test starts the built palvorin-db as a separate process and judges it only by its exit
// code, its output and the rows it leaves. The _data slots make the backend tests run once with a
// SQLite file and once with a PostgreSQL database.
class tst_Importers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void squid_data() { TestDatabases::addBackendColumn(); }
    void squid();
    void squidManyRows_data() { TestDatabases::addBackendColumn(); }
    void squidManyRows();
    void squidLocalTimeAcrossOffsetChange();
    void cups_data() { TestDatabases::addBackendColumn(); }
    void cups();
    void cupsJobStillPrinting_data() { TestDatabases::addBackendColumn(); }
    void cupsJobStillPrinting();
    void rotationBetweenRuns();
    void cutOrReplacedLog();
    void follow();
    void badCommandLines_data();
    void badCommandLines();

    void agentRole();

private:
    Run run(const QStringList &arguments, const QByteArray &input = {}, const QString &tz = QStringLiteral("UTC"));
    QString file(const QString &name) const { return m_dir.filePath(name); }
    static void write(const QString &path, const QByteArray &bytes, bool append = false);
    static QStringList target(const ConnectionParams &params);
    // A fresh database with PC07 at 127.0.0.12 and two sessions on it.
    ConnectionParams freshWithWorkstation(DbBackend backend);
    static QStringList rows(const ConnectionParams &params, const QString &sql);
    static qint64 count(const ConnectionParams &params, const QString &table);

    QString m_tool;
    QTemporaryDir m_dir;
    TestDatabases m_dbs;
    // Numbers the log files of the data-driven tests, so the SQLite and PostgreSQL rows of one
    // test each read a file of their own in the shared m_dir.
    int m_counter{0};
};

// Fails the running test with the exit code and standard error unless the run exited with 0; -1
// stands for a timeout or an abnormal exit.
#define RUN_OK(result)                                                                                                 \
    QVERIFY2((result).exitCode == 0, qPrintable(QStringLiteral("exit %1: %2").arg((result).exitCode).arg((result).err)))

void tst_Importers::initTestCase()
{
    // PALVORIN_STAGE_DIR must name the folder holding the built tool; when it is unset the path
    // becomes "/palvorin-db" and the check below stops the whole program.
    m_tool = qEnvironmentVariable("PALVORIN_STAGE_DIR") + QStringLiteral("/palvorin-db");
    QVERIFY2(QFileInfo(m_tool).isExecutable(), qPrintable(m_tool + QStringLiteral(" is not built")));
    QVERIFY(m_dir.isValid());
    // The result is not checked here: a cluster that did not start fails each PostgreSQL test when
    // that test asks m_dbs for a database.
    m_dbs.startPostgres();
}

Run tst_Importers::run(const QStringList &arguments, const QByteArray &input, const QString &tz)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Every run gets the same PALVORIN_HOME inside the temporary folder. TZ comes from tz, UTC
    // unless a test passes another zone, so local times written by the tool are predictable.
    env.insert(QStringLiteral("PALVORIN_HOME"), file(QStringLiteral("home")));
    env.insert(QStringLiteral("TZ"), tz);
    process.setProcessEnvironment(env);
    process.start(m_tool, arguments);
    // The input is written and the channel closed before waiting, so a tool reading a password
    // from standard input sees the end of input after it.
    process.write(input);
    process.closeWriteChannel();
    Run result;
    // After two minutes the process is killed and reaped, and result keeps exitCode -1, so RUN_OK
    // fails with "timed out".
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("timed out");
        return result;
    }
    // A crash is also reported as -1 rather than as a meaningless exit code.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void tst_Importers::write(const QString &path, const QByteArray &bytes, bool append)
{
    QFile f(path);
    // Append keeps what is there, as a logging program would. Otherwise the file is truncated,
    // which cutOrReplacedLog uses to cut a log in place.
    QVERIFY(f.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QStringList tst_Importers::target(const ConnectionParams &params)
{
    // Builds the tool's target options: a SQLite file, or a libpq-style key=value string with no
    // password. The cluster's trust authentication accepts that string for the superuser; the last
    // arg fills %3 and %4 together.
    if (params.backend == DbBackend::SQLite)
        return {QStringLiteral("--file"), params.databaseFile};
    return {QStringLiteral("--pg"), QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                         .arg(params.host)
                                         .arg(params.port)
                                         .arg(params.database, params.user)};
}

ConnectionParams tst_Importers::freshWithWorkstation(DbBackend backend)
{
    const ConnectionParams params = m_dbs.fresh(backend);
    DbConnection db;
    db.setParams(params);
    db.execute(QStringLiteral("INSERT INTO puestos (host, grupo, ip) VALUES ('PC07', 0, '127.0.0.12')"));
    // maria's session is stored on 'pc07' from 11:00 to 12:01:00, juan's is open on PC07 from
    // 12:01:30, and nadie's is on PC08. squidRows therefore expects the importer to match PC07
    // lines to sessions by time, ignoring the case of the name, and never to nadie.
    db.execute(QStringLiteral("INSERT INTO log_sessions (USUARIO, EQUIPO, TIME_START, TIME_END) VALUES "
                              "('maria', 'pc07', '2025-12-12 11:00:00', '2025-12-12 12:01:00'), "
                              "('juan', 'PC07', '2025-12-12 12:01:30', NULL), "
                              "('nadie', 'PC08', '2025-12-12 11:00:00', NULL)"));
    return params;
}

QStringList tst_Importers::rows(const ConnectionParams &params, const QString &sql)
{
    DbConnection db;
    db.setParams(params);
    QSqlQuery q = db.run(sql);
    QStringList out;
    while (q.next()) {
        QStringList fields;
        // Joins each row's columns with '|': NULL as the word NULL and date-times as "yyyy-MM-dd
        // HH:mm:ss", so both backends compare alike. Other values go through QVariant::toString,
        // which is how a PostgreSQL boolean reads "true".
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            if (v.isNull())
                fields << QStringLiteral("NULL");
            else if (v.metaType().id() == QMetaType::QDateTime)
                fields << v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            else
                fields << v.toString();
        }
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

qint64 tst_Importers::count(const ConnectionParams &params, const QString &table)
{
    try {
        DbConnection db;
        db.setParams(params);
        QSqlQuery q = db.run(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        // A query with no row also gives -1, and waitForRows in follow treats any -1 as not there
        // yet.
        return q.next() ? q.value(0).toLongLong() : -1;
    } catch (const DbError &) {
        return -1;   // the importer holds the file for a moment
    }
}

void tst_Importers::squid()
{
    QFETCH(DbBackend, backend);
    REQUIRE_BACKEND(m_dbs, backend);
    const ConnectionParams db = freshWithWorkstation(backend);
    // ++m_counter gives the SQLite and PostgreSQL rows of this test different log files.
    const QString log = file(QStringLiteral("access-%1.log").arg(++m_counter));
    write(log, squidLog);
    const QStringList import = QStringList{QStringLiteral("import"), QStringLiteral("squid")} + target(db)
                               + QStringList{QStringLiteral("--no-resolve"), log};
    const QString select = QStringLiteral("SELECT USUARIO, EQUIPO, DATE, DOMINIO, URL, ESTADO FROM LOG_HTTP ORDER BY ID");

    Run r = run(import);
    RUN_OK(r);
    QCOMPARE(rows(db, select), squidRows);
    QVERIFY2(r.out.contains(QLatin1String("9 lines, 6 rows, 1 skipped, 2 bad")), qPrintable(r.out));
    QVERIFY2(r.err.contains(QLatin1String("line 6:")) && r.err.contains(QLatin1String("line 8:")), qPrintable(r.err));
    QVERIFY2(r.err.contains(QLatin1String("the last line (10) has no line end yet")), qPrintable(r.err));

    // Run again: nothing new. The writer ends line 10 and adds one more: exactly those two.
    r = run(import);
    RUN_OK(r);
    // The second run adds nothing, because the log is unchanged.
    QCOMPARE(count(db, QStringLiteral("LOG_HTTP")), qint64(squidRows.size()));
    write(log, "\n" + squidLine(1765540902, "next.example"), true);
    r = run(import);
    RUN_OK(r);
    QVERIFY2(r.out.contains(QLatin1String("2 lines, 2 rows, 0 skipped, 0 bad")), qPrintable(r.out));
    QCOMPARE(rows(db, QStringLiteral("SELECT DOMINIO FROM LOG_HTTP ORDER BY ID")).mid(squidRows.size()),
             (QStringList{QStringLiteral("unfinished.example"), QStringLiteral("next.example")}));

    // Bytes no database takes in a text: a NUL is a bad line; Latin-1 is read as Windows-1252.
    QByteArray withNul = squidLine(1765540903, "nul.example");
    withNul[withNul.indexOf("GET") - 1] = '\0';
    write(log, withNul + squidLine(1765540904, "latin.example").replace("/ -", "/\xe1 -"), true);
    r = run(import);
    RUN_OK(r);
    QVERIFY2(r.out.contains(QLatin1String("2 lines, 1 rows, 0 skipped, 1 bad")), qPrintable(r.out));
    QVERIFY2(r.err.contains(QLatin1String("line 12: a NUL byte")), qPrintable(r.err));
    QCOMPARE(rows(db, QStringLiteral("SELECT URL FROM LOG_HTTP WHERE DOMINIO = 'latin.example'")),
             QStringList{QString::fromUtf8("http://latin.example/\u00e1")});
}

// More rows than the SQLite sink writes with one statement, in transactions that end between
// its groups: every row written once and in order, with the bad and skipped lines among them.
void tst_Importers::squidManyRows()
{
    QFETCH(DbBackend, backend);
    REQUIRE_BACKEND(m_dbs, backend);
    const ConnectionParams db = freshWithWorkstation(backend);
    const QString log = file(QStringLiteral("access-%1.log").arg(++m_counter));
    // Each copy holds 9 whole lines, so 25 copies give 225 lines: 150 rows (6 each), 25 skipped (1
    // each) and 50 bad (2 each).
    constexpr int copies = 25;   // of 9 whole lines: 150 rows, in transactions of 100 lines
    write(log, squidLog.left(squidLog.lastIndexOf('\n') + 1).repeated(copies));
    const QStringList import = QStringList{QStringLiteral("import"), QStringLiteral("squid")} + target(db)
                               + QStringList{QStringLiteral("--no-resolve"), QStringLiteral("--batch-lines"),
                                             QStringLiteral("100"), log};
    Run r = run(import);
    RUN_OK(r);
    QVERIFY2(r.out.contains(QLatin1String("225 lines, 150 rows, 25 skipped, 50 bad")), qPrintable(r.out));
    QStringList expected;
    for (int i = 0; i < copies; ++i)
        expected += squidRows;
    QCOMPARE(rows(db, QStringLiteral("SELECT USUARIO, EQUIPO, DATE, DOMINIO, URL, ESTADO FROM LOG_HTTP ORDER BY ID")),
             expected);
    // A second run over the same file must leave the 150 rows as they are.
    r = run(import);
    RUN_OK(r);
    QCOMPARE(count(db, QStringLiteral("LOG_HTTP")), qint64(expected.size()));
}

// Local times of lines in a minute in which the offset from UTC changes (summer time ends at
// 03:00:30 in this zone, at 01:00:30 UTC) and in the ordinary minutes after it, some lines out
// of order.
void tst_Importers::squidLocalTimeAcrossOffsetChange()
{
    // Runs on SQLite only, with TZ set below to a zone whose summer time ends at 03:00:30 local on
    // 2025-10-26.
    const ConnectionParams db = freshWithWorkstation(DbBackend::SQLite);
    const QString log = file(QStringLiteral("offset.log"));
    const qint64 utc0100 = 1761440400;   // 2025-10-26 01:00:00 UTC
    QByteArray lines;
    // Offsets in seconds from 01:00:00 UTC, with 29 and 60 repeated out of order. Worked: +29 is
    // 01:00:29 UTC, still summer time at +2, so 03:00:29; +30 is after the change at +1, so
    // 02:00:30; the later +29 again gives 03:00:29, and +60 gives 02:01:00.
    for (const qint64 second : {0, 28, 29, 30, 31, 29, 59, 60, 61, 119, 60, 121})
        lines += squidLine(utc0100 + second, "a.example");
    write(log, lines);
    // The POSIX TZ string gives CET one hour east of UTC and CEST from the last Sunday of March to
    // the last Sunday of October, ending at 03:00:30 local.
    const Run r = run(QStringList{QStringLiteral("import"), QStringLiteral("squid"), QStringLiteral("--no-resolve")}
                          + target(db) + QStringList{log},
                      {}, QStringLiteral("CET-1CEST,M3.5.0,M10.5.0/3:00:30"));
    RUN_OK(r);
    QCOMPARE(rows(db, QStringLiteral("SELECT DATE FROM LOG_HTTP ORDER BY ID")),
             (QStringList{QStringLiteral("2025-10-26 03:00:00"), QStringLiteral("2025-10-26 03:00:28"),
                          QStringLiteral("2025-10-26 03:00:29"), QStringLiteral("2025-10-26 02:00:30"),
                          QStringLiteral("2025-10-26 02:00:31"), QStringLiteral("2025-10-26 03:00:29"),
                          QStringLiteral("2025-10-26 02:00:59"), QStringLiteral("2025-10-26 02:01:00"),
                          QStringLiteral("2025-10-26 02:01:01"), QStringLiteral("2025-10-26 02:01:59"),
                          QStringLiteral("2025-10-26 02:01:00"), QStringLiteral("2025-10-26 02:02:01")}));
}

void tst_Importers::cups()
{
    QFETCH(DbBackend, backend);
    REQUIRE_BACKEND(m_dbs, backend);
    const ConnectionParams db = freshWithWorkstation(backend);
    const QString log = file(QStringLiteral("page_log-%1").arg(++m_counter));
    write(log, cupsLog);
    const QStringList import = QStringList{QStringLiteral("import"), QStringLiteral("cups")} + target(db)
                               + QStringList{QStringLiteral("--no-resolve"), log};
    const QString select = QStringLiteral("SELECT USUARIO, EQUIPO, PRINTER, DATE, DOCUMENTO, COPIES, PAGES, ALLOWED "
                                          "FROM LOG_PRINTERS ORDER BY DATE");
    Run r = run(import);
    RUN_OK(r);
    QCOMPARE(rows(db, select), cupsRows);
    QVERIFY2(r.out.contains(QLatin1String("9 lines, 3 rows, 0 skipped, 1 bad")), qPrintable(r.out));
    QVERIFY2(r.err.contains(QLatin1String("line 8: the date")), qPrintable(r.err));
    // Rerunning must not write any job a second time.
    r = run(import);
    RUN_OK(r);
    QCOMPARE(rows(db, select), cupsRows);
}

// A job whose pages are still coming is not written yet, and a later run counts it once
// with all its pages, while the jobs already written around it are not counted again.
void tst_Importers::cupsJobStillPrinting()
{
    QFETCH(DbBackend, backend);
    REQUIRE_BACKEND(m_dbs, backend);
    const ConnectionParams db = freshWithWorkstation(backend);
    const QString log = file(QStringLiteral("page_log-%1").arg(++m_counter));
    // Every line is stamped with the current UTC time in the page_log date form, with +0000 as its
    // offset.
    const QByteArray now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("dd/MMM/yyyy:HH:mm:ss")).toLatin1()
                           + " +0000";
    const auto line = [&](const char *printer, const char *job, const char *page) -> QByteArray {
        return QByteArray(printer) + " ana " + job + " [" + now + "] " + page + " 1 - 127.0.0.12 doc iso_a4 one-sided\n";
    };
    // P1 prints job 30 pages 1 and 2 around P2's jobs 31 and 32, each one page; the first run
    // writes only job 31.
    write(log, line("P1", "30", "1") + line("P2", "31", "1") + line("P2", "32", "1") + line("P1", "30", "2"));
    const QStringList import = QStringList{QStringLiteral("import"), QStringLiteral("cups")} + target(db)
                               + QStringList{QStringLiteral("--no-resolve"), log};
    const QString select = QStringLiteral("SELECT PRINTER, PAGES FROM LOG_PRINTERS ORDER BY PRINTER, PAGES");
    Run r = run(import);
    RUN_OK(r);
    // Job 31 is complete (P2 went on to 32); 30 and 32 are still printing.
    QCOMPARE(rows(db, select), QStringList{QStringLiteral("P2|1")});
    // Adds page 3 of job 30 and page 2 of job 32; the run after it is expected to write nothing
    // new.
    write(log, line("P1", "30", "3") + line("P2", "32", "2"), true);
    r = run(import);
    RUN_OK(r);
    QCOMPARE(rows(db, select), QStringList{QStringLiteral("P2|1")});
    // A total line for job 30, then a run with --job-idle 0. The expected rows are P1|3 from that
    // total, P2|2 from job 32's two pages, and still a single P2|1 for job 31.
    write(log, QByteArray("P1 ana 30 [") + now + "] total 3 - 127.0.0.12 doc iso_a4 one-sided\n", true);
    r = run(import + QStringList{QStringLiteral("--job-idle"), QStringLiteral("0")});
    RUN_OK(r);
    QCOMPARE(rows(db, select), (QStringList{QStringLiteral("P1|3"), QStringLiteral("P2|1"), QStringLiteral("P2|2")}));
}

void tst_Importers::rotationBetweenRuns()
{
    const ConnectionParams db = freshWithWorkstation(DbBackend::SQLite);
    const QString log = file(QStringLiteral("rotated.log"));
    write(log, squidLine(1765540800, "a.example") + squidLine(1765540801, "b.example"));
    const QStringList import = QStringList{QStringLiteral("import"), QStringLiteral("squid")} + target(db)
                               + QStringList{QStringLiteral("--no-resolve"), log};
    RUN_OK(run(import));
    // The proxy writes one more line, then its log is rotated to .1 and a new one begun.
    write(log, squidLine(1765540802, "c.example"), true);
    QVERIFY(QFile::rename(log, log + QStringLiteral(".1")));
    write(log, squidLine(1765540803, "d.example"));
    // The run must finish the renamed file from where the last run stopped (c.example), then read
    // the new file from its start (d.example), and report the rotation on standard error.
    const Run r = run(import);
    RUN_OK(r);
    QVERIFY2(r.err.contains(QLatin1String("was rotated since the last run")), qPrintable(r.err));
    QCOMPARE(rows(db, QStringLiteral("SELECT DOMINIO FROM LOG_HTTP ORDER BY ID")),
             (QStringList{QStringLiteral("a.example"), QStringLiteral("b.example"), QStringLiteral("c.example"),
                          QStringLiteral("d.example")}));
    // A further run adds nothing: still 4 rows.
    RUN_OK(run(import));
    QCOMPARE(count(db, QStringLiteral("LOG_HTTP")), qint64(4));
}

void tst_Importers::cutOrReplacedLog()
{
    const ConnectionParams db = freshWithWorkstation(DbBackend::SQLite);
    const QString log = file(QStringLiteral("cut.log"));
    write(log, squidLine(1765540800, "a.example") + squidLine(1765540801, "b.example"));
    const QStringList import = QStringList{QStringLiteral("import"), QStringLiteral("squid")} + target(db)
                               + QStringList{QStringLiteral("--no-resolve"), log};
    RUN_OK(run(import));
    // Cut in place (copytruncate) and written again, longer than before.
    write(log, squidLine(1765540900, "c.example") + squidLine(1765540901, "d.example")
                   + squidLine(1765540902, "e.example"));
    // The new content is longer than the two old lines, so the file did not shrink, yet the run
    // must see the cut and import c, d and e from the start.
    Run r = run(import);
    RUN_OK(r);
    QVERIFY2(r.err.contains(QLatin1String("cut in place")), qPrintable(r.err));
    // Replaced by another file (made while the old one still exists, so with another inode)
    // with nothing of the old one beside it.
    write(log + QStringLiteral(".new"), squidLine(1765541000, "f.example"));
    // The replacement already exists when the old file is removed, so it cannot take the old
    // file's inode.
    QVERIFY(QFile::remove(log));
    QVERIFY(QFile::rename(log + QStringLiteral(".new"), log));
    r = run(import);
    RUN_OK(r);
    QVERIFY2(r.err.contains(QLatin1String("was replaced since the last run")), qPrintable(r.err));
    // All six domains once each, in order: none lost across the cut or the replacement, none
    // repeated.
    QCOMPARE(rows(db, QStringLiteral("SELECT DOMINIO FROM LOG_HTTP ORDER BY ID")),
             (QStringList{QStringLiteral("a.example"), QStringLiteral("b.example"), QStringLiteral("c.example"),
                          QStringLiteral("d.example"), QStringLiteral("e.example"), QStringLiteral("f.example")}));
}

void tst_Importers::follow()
{
    const ConnectionParams db = freshWithWorkstation(DbBackend::SQLite);
    const QString log = file(QStringLiteral("follow.log"));
    write(log, squidLine(1765540800, "a.example"));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    process.setProcessEnvironment(env);
    // With --follow the tool keeps running and looks at the log every 20 ms until it is
    // terminated.
    process.start(m_tool, QStringList{QStringLiteral("import"), QStringLiteral("squid"), QStringLiteral("--follow"),
                                      QStringLiteral("--poll-ms"), QStringLiteral("20"), QStringLiteral("--no-resolve")}
                              + target(db) + QStringList{log});
    QVERIFY(process.waitForStarted());
    // Polls for up to 20 s, every 20 ms, through qWait. count gives -1 while the database cannot
    // be read, and -1 never meets wanted.
    const auto waitForRows = [&](qint64 wanted) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            if (count(db, QStringLiteral("LOG_HTTP")) >= wanted)
                return true;
            QTest::qWait(20);
        }
        return false;
    };
    QVERIFY(waitForRows(1));
    // A line written in two pieces is imported once it is whole.
    write(log, squidLine(1765540801, "b.example").left(30), true);
    // The first 30 bytes went in with no line end; only after this second piece may b.example be
    // imported, and only once.
    write(log, squidLine(1765540801, "b.example").mid(30), true);
    QVERIFY(waitForRows(2));
    // Rotation: the old file gets a last line, then a new one begins.
    write(log, squidLine(1765540802, "c.example"), true);
    QVERIFY(QFile::rename(log, log + QStringLiteral(".1")));
    // d.example reaches the renamed file after the rename. Five rows means the follower read it
    // there before moving on to e.example in the new file.
    write(log + QStringLiteral(".1"), squidLine(1765540803, "d.example"), true);
    write(log, squidLine(1765540804, "e.example"));
    QVERIFY(waitForRows(5));
    write(log, squidLine(1765540805, "f.example"), true);
    QVERIFY(waitForRows(6));
    // terminate sends SIGTERM on Unix; the follower must end normally with exit code 0 and have
    // reported the rotation.
    process.terminate();
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(QString::fromUtf8(process.readAllStandardError()).contains(QLatin1String("was rotated")), "rotation noticed");
    QCOMPARE(rows(db, QStringLiteral("SELECT DOMINIO FROM LOG_HTTP ORDER BY ID")),
             (QStringList{QStringLiteral("a.example"), QStringLiteral("b.example"), QStringLiteral("c.example"),
                          QStringLiteral("d.example"), QStringLiteral("e.example"), QStringLiteral("f.example")}));
    // Stopped and run again: nothing repeated.
    RUN_OK(run(QStringList{QStringLiteral("import"), QStringLiteral("squid"), QStringLiteral("--no-resolve")} + target(db)
               + QStringList{log}));
    // The run after following adds nothing: still 6 rows.
    QCOMPARE(count(db, QStringLiteral("LOG_HTTP")), qint64(6));
}

void tst_Importers::badCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // never.db is never created, so the "no database" row finds no file and the role row names a
    // SQLite target.
    const QString db = file(QStringLiteral("never.db"));
    QTest::newRow("unknown kind") << QStringList{QStringLiteral("import"), QStringLiteral("apache"), QStringLiteral("x")}
                                  << "unknown kind of log \"apache\"";
    // Only the kind is given, with no log file.
    QTest::newRow("no log") << QStringList{QStringLiteral("import"), QStringLiteral("squid")} << "needs the kind of log";
    QTest::newRow("no database") << QStringList{QStringLiteral("import"), QStringLiteral("squid"), QStringLiteral("--file"),
                                                db, QStringLiteral("x.log")}
                                 << "no database file at";
    QTest::newRow("role on SQLite") << QStringList{QStringLiteral("create-agent-role"), QStringLiteral("--file"), db}
                                    << "a SQLite file has no roles";
    // A password can only come from standard input or --password-file, so the option parser must
    // reject --password.
    QTest::newRow("password on the command line")
        << QStringList{QStringLiteral("create-agent-role"), QStringLiteral("--password"), QStringLiteral("x")}
        << "Unknown option 'password'";
}

void tst_Importers::badCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run r = run(arguments);
    // The expected exit code is 1 for the "no database" row (2 - int(true)) and 2 for every other
    // row.
    QCOMPARE(r.exitCode, 2 - int(message.startsWith(QLatin1String("no database"))));
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

void tst_Importers::agentRole()
{
    // Runs on PostgreSQL only, as a SQLite file has no roles.
    REQUIRE_BACKEND(m_dbs, DbBackend::PostgreSQL);
    const ConnectionParams db = freshWithWorkstation(DbBackend::PostgreSQL);
    // The password arrives on standard input; the check after RUN_OK reads pg_authid as the
    // superuser, and left(..., 14) covers exactly "SCRAM-SHA-256$".
    Run r = run(QStringList{QStringLiteral("create-agent-role")} + target(db), "s3cret\n");
    RUN_OK(r);
    // Only a SCRAM verifier reached the server.
    QCOMPARE(rows(db, QStringLiteral("SELECT rolcanlogin, left(rolpassword, 14) FROM pg_authid "
                                     "WHERE rolname = 'palvorin_agent'")),
             QStringList{QStringLiteral("true|SCRAM-SHA-256$")});
    // Again, as a second login in the role, with the password from a file.
    const QString passwordFile = file(QStringLiteral("agent-password"));
    write(passwordFile, "other\n");
    // A second login, pc07_agent, in the same role, with its password read from the file written
    // above.
    r = run(QStringList{QStringLiteral("create-agent-role"), QStringLiteral("--login"), QStringLiteral("pc07_agent"),
                        QStringLiteral("--password-file"), passwordFile}
            + target(db));
    RUN_OK(r);

    const std::pair<QString, QString> logins[] = {{QStringLiteral("palvorin_agent"), QStringLiteral("s3cret")},
                                                  {QStringLiteral("pc07_agent"), QStringLiteral("other")}};
    for (const auto &[login, password] : logins) {
        ConnectionParams agent = db;
        agent.user = login;
        agent.password = password;
        // With osAuthentication off, each login connects with its own password.
        agent.osAuthentication = false;
        DbConnection connection;
        connection.setParams(agent);
        // The role may add log rows and close open entries by setting TIME_END.
        const QStringList allowed{
            QStringLiteral("INSERT INTO LOG_HTTP (USUARIO, EQUIPO, DATE, DOMINIO, URL, ESTADO) "
                           "VALUES ('u', 'PC07', '2025-12-12 10:00:00', 'd', 'http://d/', 0)"),
            QStringLiteral("INSERT INTO LOG_APPS (USUARIO, EQUIPO, PATH, VERSION, TIME_START, ALLOWED) "
                           "VALUES ('u', 'PC07', '/usr/bin/x', 'x', '2025-12-12 10:00:00', 1)"),
            QStringLiteral("INSERT INTO LOG_WINDOWS (USUARIO, EQUIPO, PATH, VERSION, TITLE, TIME_START) "
                           "VALUES ('u', 'PC07', '/usr/bin/x', 'x', 't', '2025-12-12 10:00:00')"),
            QStringLiteral("INSERT INTO LOG_PRINTERS (USUARIO, EQUIPO, PRINTER, DATE, DOCUMENTO, COPIES, PAGES, ALLOWED) "
                           "VALUES ('u', 'PC07', 'p', '2025-12-12 10:00:00', 'd', 1, 1, 1)"),
            QStringLiteral("INSERT INTO log_sessions (USUARIO, EQUIPO, TIME_START) VALUES ('u', 'PC07', '2025-12-12 10:00:00')"),
            QStringLiteral("INSERT INTO log_service (EQUIPO, IP, TYPE, TIME) VALUES ('PC07', '127.0.0.12', 0, '2025-12-12 10:00:00')"),
            QStringLiteral("UPDATE LOG_APPS SET TIME_END = '2025-12-12 10:05:00' WHERE EQUIPO = 'PC07' AND USUARIO = 'u' "
                           "AND TIME_START = '2025-12-12 10:00:00' AND TIME_END IS NULL"),
            QStringLiteral("UPDATE LOG_WINDOWS SET TIME_END = '2025-12-12 10:05:00' WHERE EQUIPO = 'PC07' AND TIME_END IS NULL"),
            QStringLiteral("UPDATE log_sessions SET TIME_END = '2025-12-12 10:05:00' WHERE EQUIPO = 'PC07' AND TIME_END IS NULL"),
        };
        for (const QString &sql : allowed) {
            try {
                connection.execute(sql);
            } catch (const DbError &e) {
                QFAIL(qPrintable(login + QStringLiteral(": ") + sql + QStringLiteral(": ") + e.message()));
            }
        }
        // The role may not read operators, options, URLs or window titles, change workstations or
        // other log columns, or delete rows.
        const QStringList refused{
            QStringLiteral("SELECT NOMBRE, PASS FROM OPERADORES"),
            QStringLiteral("UPDATE puestos SET host = 'X' WHERE host = 'PC07'"),
            QStringLiteral("DELETE FROM puestos"),
            QStringLiteral("SELECT * FROM opciones"),
            QStringLiteral("SELECT URL FROM LOG_HTTP"),
            QStringLiteral("SELECT TITLE FROM LOG_WINDOWS"),
            QStringLiteral("UPDATE LOG_APPS SET VERSION = 'y'"),
            QStringLiteral("UPDATE LOG_HTTP SET ESTADO = 0"),
            QStringLiteral("DELETE FROM LOG_APPS"),
        };
        for (const QString &sql : refused) {
            bool failed = false;
            try {
                connection.execute(sql);
            } catch (const DbError &e) {
                // Only an error saying "permission denied" counts. Success or any other error
                // leaves failed false, and the check below fails.
                failed = e.message().contains(QLatin1String("permission denied"));
            }
            QVERIFY2(failed, qPrintable(login + QStringLiteral(" was allowed: ") + sql));
        }
    }
    // Each of the two logins inserted one LOG_APPS row and then set its TIME_END, giving a count
    // of 2.
    QCOMPARE(rows(db, QStringLiteral("SELECT count(*) FROM LOG_APPS WHERE TIME_END IS NOT NULL")), QStringList{QStringLiteral("2")});
}

QTEST_GUILESS_MAIN(tst_Importers)
#include "tst_Importers.moc"

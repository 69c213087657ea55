// Drives the built palvorin-db executable as an administrator would.

#include "TestDatabases.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/PasswordCipher.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the staged palvorin-db executable as a child process and checks its exit code, standard
// output and standard error, one test slot per behaviour. Run holds the captured result, and tests
// inspect the resulting SQLite or PostgreSQL database directly through DbConnection with the
// scalar and execute helpers. initTestCase must run first: it finds the tool through
// PALVORIN_STAGE_DIR and starts the PostgreSQL server held in m_dbs. Every test writes into the
// one temporary folder m_dir, so each picks its own file names, and the tool's default database
// lands under its "home" subfolder.
struct Run
{
    // Stays -1 when the process timed out or did not exit normally, so a check for 0 and a check
    // for a positive code both fail in that case.
    int exitCode{-1};
    QString out;
    QString err;
};

// The six tables that demo fills; their row counts must add up to exactly --log-rows, and a failed
// demo must leave every one of them empty.
const QStringList logTables{QStringLiteral("LOG_HTTP"),     QStringLiteral("LOG_APPS"),
                            QStringLiteral("LOG_WINDOWS"),  QStringLiteral("LOG_PRINTERS"),
                            QStringLiteral("log_sessions"), QStringLiteral("log_service")};

} // namespace

// QtTest runs the private slots in declaration order, each as one test, and feeds each _data
// slot's rows to the slot of the same name.
class tst_PalvorinDb : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void help_data();
    void help();
    void errorsAreOneLine_data();
    void errorsAreOneLine();

    void createSqlite();
    void createPostgres();
    // Gives demo one row per backend, fetched there as "backend".
    void demo_data() { TestDatabases::addBackendColumn(); }
    void demo();
    void demoIsRepeatable();
    void progressBarWhenAsked();
    void demoRefusesWhatItCannotFill();
    void demoFailureLeavesNothing_data() { TestDatabases::addBackendColumn(); }
    void demoFailureLeavesNothing();
    void checkReportsMissingColumns();
    void cipher();

private:
    // Whatever is in input becomes the child's whole standard input; an empty array means it sees
    // end of input at once.
    Run run(const QStringList &arguments, const QByteArray &input = {});
    // All tests share m_dir, so two tests using the same name would see each other's files.
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // Only the backend and the file are set; every other connection field keeps its default.
    static ConnectionParams sqlite(const QString &path);
    // Builds the key=value string passed to --pg; no password is included, so the server must
    // accept these credentials without one.
    QString conninfo(const ConnectionParams &params) const;
    // A new empty target of the backend and the options naming it.
    std::pair<ConnectionParams, QStringList> newTarget(DbBackend backend, const QString &name);
    // Opens a fresh connection on every call and returns the first column of the first row, or a
    // null QVariant when the query yields no row, which toInt turns into 0.
    static QVariant scalar(const ConnectionParams &params, const QString &sql);
    static void execute(const ConnectionParams &params, const QString &sql);

    // Absolute path of the executable under test, set in initTestCase.
    QString m_tool;
    // Scratch folder for every database file and for the tool's program folder; it is removed when
    // the test object is destroyed.
    QTemporaryDir m_dir;
    // Supplies the PostgreSQL server and its fresh empty databases.
    TestDatabases m_dbs;
};

// A missing executable fails here, before any test slot runs.
void tst_PalvorinDb::initTestCase()
{
    // If the variable is unset this becomes "/palvorin-db", which the executable check below
    // rejects.
    m_tool = qEnvironmentVariable("PALVORIN_STAGE_DIR") + QStringLiteral("/palvorin-db");
    QVERIFY2(QFileInfo(m_tool).isExecutable(), qPrintable(m_tool + QStringLiteral(" is not built")));
    QVERIFY(m_dir.isValid());
    m_dbs.startPostgres();
}

Run tst_PalvorinDb::run(const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The default database goes into a scratch program folder, never the staged one.
    env.insert(QStringLiteral("PALVORIN_HOME"), file(QStringLiteral("home")));
    process.setProcessEnvironment(env);
    // Arguments are passed as a list, so values with spaces or quotes arrive as single arguments
    // without shell quoting.
    process.start(m_tool, arguments);
    process.write(input);
    // Closing the write side gives the child end of input, which encrypt without TEXT needs in
    // order to stop reading.
    process.closeWriteChannel();
    Run result;
    // Waits up to 120 seconds; on timeout the child is killed and reaped, and the result carries
    // only err "timed out" with exitCode -1.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("timed out");
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Both streams are read only after the child has exited and are decoded as UTF-8, so accented
    // output compares equal to QString literals.
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

ConnectionParams tst_PalvorinDb::sqlite(const QString &path)
{
    ConnectionParams params;
    params.backend = DbBackend::SQLite;
    params.databaseFile = path;
    return params;
}

QString tst_PalvorinDb::conninfo(const ConnectionParams &params) const
{
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
        .arg(params.host)
        .arg(params.port)
        .arg(params.database, params.user);
}

// For SQLite the name picks a file that is not created yet; for PostgreSQL the name is ignored and
// a new empty database comes from m_dbs.
std::pair<ConnectionParams, QStringList> tst_PalvorinDb::newTarget(DbBackend backend, const QString &name)
{
    if (backend == DbBackend::SQLite) {
        const QString path = file(name + QStringLiteral(".db"));
        return {sqlite(path), {QStringLiteral("--file"), path}};
    }
    const ConnectionParams params = m_dbs.empty(DbBackend::PostgreSQL);
    return {params, {QStringLiteral("--pg"), conninfo(params)}};
}

QVariant tst_PalvorinDb::scalar(const ConnectionParams &params, const QString &sql)
{
    DbConnection connection;
    connection.setParams(params);
    QSqlQuery query = connection.run(sql);
    return query.next() ? query.value(0) : QVariant();
}

void tst_PalvorinDb::execute(const ConnectionParams &params, const QString &sql)
{
    DbConnection connection;
    connection.setParams(params);
    connection.execute(sql);
}

// On failure it prints the exit code and standard error; like every QVERIFY2 it returns from the
// enclosing function, which inside a lambda is only the lambda.
#define RUN_OK(result)                                                                                                 \
    QVERIFY2((result).exitCode == 0, qPrintable(QStringLiteral("exit %1: %2").arg((result).exitCode).arg((result).err)))

// Six rows: the tool's own help, then one for each command, each expecting its own usage line at
// the very start of stdout.
void tst_PalvorinDb::help_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("usage");
    QTest::newRow("tool") << QStringList{QStringLiteral("--help")} << QStringLiteral("Usage: palvorin-db <command>");
    for (const char *command : {"create", "demo", "check", "encrypt", "decrypt"}) {
        QTest::newRow(command) << QStringList{QLatin1String(command), QStringLiteral("--help")}
                               << QStringLiteral("Usage: palvorin-db %1 [options]").arg(QLatin1String(command));
    }
}

void tst_PalvorinDb::help()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, usage);
    const Run r = run(arguments);
    RUN_OK(r);
    QVERIFY2(r.out.startsWith(usage), qPrintable(r.out));
    QVERIFY(r.err.isEmpty());
    // Every command that reaches a database names both targets.
    if (arguments.size() == 2 && !arguments.first().endsWith(QLatin1String("crypt"))) {
        QVERIFY(r.out.contains(QLatin1String("--file")));
        QVERIFY(r.out.contains(QLatin1String("--pg")));
    }
}

// Each row is a call that must fail with the given message; several rows name never.db, which none
// of them may create.
void tst_PalvorinDb::errorsAreOneLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString db = file(QStringLiteral("never.db"));
    QTest::newRow("no command") << QStringList{} << "no command";
    QTest::newRow("unknown command") << QStringList{QStringLiteral("frobnicate")} << "unknown command \"frobnicate\"";
    QTest::newRow("unknown tool option") << QStringList{QStringLiteral("--bogus")} << "unknown option \"--bogus\"";
    QTest::newRow("unknown option") << QStringList{QStringLiteral("create"), QStringLiteral("--bogus")}
                                    << "Unknown option 'bogus'";
    QTest::newRow("missing value") << QStringList{QStringLiteral("create"), QStringLiteral("--file")}
                                   << "Missing value after '--file'";
    QTest::newRow("both targets") << QStringList{QStringLiteral("check"), QStringLiteral("--file"), db,
                                                 QStringLiteral("--pg"), QStringLiteral("dbname=x")}
                                  << "--file and --pg exclude each other";
    QTest::newRow("rows not a number") << QStringList{QStringLiteral("demo"), QStringLiteral("--file"), db,
                                                      QStringLiteral("--log-rows"), QStringLiteral("lots")}
                                       << "--log-rows needs a whole number";
    QTest::newRow("negative days") << QStringList{QStringLiteral("demo"), QStringLiteral("--file"), db,
                                                  QStringLiteral("--days"), QStringLiteral("-3")}
                                   << "--days needs a whole number";
    QTest::newRow("password too long") << QStringList{QStringLiteral("create"), QStringLiteral("--file"), db,
                                                      QStringLiteral("--admin-password"), QStringLiteral("12345678901")}
                                       << "at most 10 characters";
    QTest::newRow("encrypt two texts") << QStringList{QStringLiteral("encrypt"), QStringLiteral("a"), QStringLiteral("b")}
                                       << "at most one TEXT";
    QTest::newRow("encrypt, nothing on stdin") << QStringList{QStringLiteral("encrypt")} << "no password on standard input";
    QTest::newRow("stray argument") << QStringList{QStringLiteral("check"), QStringLiteral("extra")}
                                    << "check takes no arguments";
    QTest::newRow("missing file") << QStringList{QStringLiteral("check"), QStringLiteral("--file"), db}
                                  << "no database file at";
    // The junk file is written while the data rows are built, so it already exists when its row
    // runs.
    const QString junk = file(QStringLiteral("junk.db"));
    QFile junkFile(junk);
    if (junkFile.open(QIODevice::WriteOnly))
        junkFile.write("plain text, not a database\n");
    junkFile.close();
    QTest::newRow("not a database") << QStringList{QStringLiteral("check"), QStringLiteral("--file"), junk}
                                    << "file is not a database";
    // The unterminated quote cannot be parsed as connection options, and the error must be
    // reported with the --pg: prefix.
    QTest::newRow("bad conninfo") << QStringList{QStringLiteral("check"), QStringLiteral("--pg"),
                                                 QStringLiteral("host='unterminated")}
                                  << "--pg:";
}

// Each failure must exit with a positive code, leave stdout empty and put exactly one
// newline-terminated line on stderr starting with the tool's name.
void tst_PalvorinDb::errorsAreOneLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run r = run(arguments);
    QVERIFY2(r.exitCode > 0, qPrintable(r.out));
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.startsWith(QLatin1String("palvorin-db: ")) && r.err.contains(message), qPrintable(r.err));
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    // Even create with a too long password and demo with a bad number must reject their options
    // before touching the target file.
    QVERIFY(!QFileInfo::exists(file(QStringLiteral("never.db"))));
}

void tst_PalvorinDb::createSqlite()
{
    // Without --file: the program folder's database/sql_plv_2009.db, folder made on the way.
    const QString path = file(QStringLiteral("home/database/sql_plv_2009.db"));
    // No target option, so both this create and the check below use the default file under the
    // PALVORIN_HOME set in run.
    Run r = run({QStringLiteral("create")});
    RUN_OK(r);
    QVERIFY(QFileInfo::exists(path));
    // Creating without --admin-password still succeeds but warns on stderr about the empty
    // password.
    QVERIFY2(r.err.contains(QLatin1String("warning")) && r.err.contains(QLatin1String("empty password")), qPrintable(r.err));
    r = run({QStringLiteral("check")});
    RUN_OK(r);
    QVERIFY2(r.out.startsWith(QLatin1String("OK")), qPrintable(r.out));

    // A second create refuses and leaves the database as it was.
    execute(sqlite(path), QStringLiteral("INSERT INTO grupos (Nombre) VALUES ('kept')"));
    r = run({QStringLiteral("create"), QStringLiteral("--file"), path});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QLatin1String("already exists")), qPrintable(r.err));
    // The count of 1 is the row inserted just above, so the refused create left the table alone.
    QCOMPARE(scalar(sqlite(path), QStringLiteral("SELECT COUNT(*) FROM grupos")).toInt(), 1);

    // --force replaces it; the password is stored exactly as typed, quote and accent included.
    const QString password = QStringLiteral("O'Bé\"x Y");
    r = run({QStringLiteral("create"), QStringLiteral("--file"), path, QStringLiteral("--force"),
             QStringLiteral("--admin-password"), password});
    RUN_OK(r);
    // With a password given, the warning seen above must not appear.
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    // After --force the inserted group is gone, and exactly one operator and one options row
    // remain from the fresh build.
    QCOMPARE(scalar(sqlite(path), QStringLiteral("SELECT COUNT(*) FROM grupos")).toInt(), 0);
    QCOMPARE(scalar(sqlite(path), QStringLiteral("SELECT COUNT(*) FROM OPERADORES")).toInt(), 1);
    QCOMPARE(scalar(sqlite(path), QStringLiteral("SELECT PASS FROM OPERADORES WHERE NOMBRE = 'ADMIN'")).toString(), password);
    QCOMPARE(scalar(sqlite(path), QStringLiteral("SELECT COUNT(*) FROM opciones")).toInt(), 1);
    // Nothing is left beside it from building it aside.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("sql_plv_2009.db")});
}

// Same create, check and --force cycle against PostgreSQL, whose refusal says "already holds"
// instead of "already exists".
void tst_PalvorinDb::createPostgres()
{
    REQUIRE_BACKEND(m_dbs, DbBackend::PostgreSQL);
    const ConnectionParams target = m_dbs.empty(DbBackend::PostgreSQL);
    const QString pg = conninfo(target);
    Run r = run({QStringLiteral("create"), QStringLiteral("--pg"), pg, QStringLiteral("--admin-password"), QStringLiteral("Sécret'1")});
    RUN_OK(r);
    r = run({QStringLiteral("check"), QStringLiteral("--pg"), pg});
    RUN_OK(r);
    QVERIFY2(r.out.startsWith(QLatin1String("OK")), qPrintable(r.out));
    QCOMPARE(scalar(target, QStringLiteral("SELECT PASS FROM OPERADORES WHERE NOMBRE = 'ADMIN'")).toString(), QStringLiteral("Sécret'1"));

    execute(target, QStringLiteral("INSERT INTO grupos (Nombre) VALUES ('kept')"));
    r = run({QStringLiteral("create"), QStringLiteral("--pg"), pg});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QLatin1String("already holds")), qPrintable(r.err));
    QCOMPARE(scalar(target, QStringLiteral("SELECT COUNT(*) FROM grupos")).toInt(), 1);

    r = run({QStringLiteral("create"), QStringLiteral("--pg"), pg, QStringLiteral("--force")});
    RUN_OK(r);
    QCOMPARE(scalar(target, QStringLiteral("SELECT COUNT(*) FROM grupos")).toInt(), 0);
    // This --force run gave no --admin-password, so the rebuilt ADMIN row holds an empty password.
    QCOMPARE(scalar(target, QStringLiteral("SELECT PASS FROM OPERADORES WHERE NOMBRE = 'ADMIN'")).toString(), QString());
    // The dbo.DateOnly function made by create must drop the time of day: 2024-03-05 17:45:00
    // becomes midnight of 2024-03-05.
    QCOMPARE(scalar(target, QStringLiteral("SELECT dbo.DateOnly(TIMESTAMP '2024-03-05 17:45:00')")).toDateTime(),
             QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    r = run({QStringLiteral("check"), QStringLiteral("--pg"), pg});
    RUN_OK(r);

    // A server that cannot be reached is one clear line, not a hang or a crash.
    ConnectionParams nowhere = target;
    // Same server and user, but a database that does not exist, so the connection itself fails.
    nowhere.database = QStringLiteral("no_such_database");
    r = run({QStringLiteral("check"), QStringLiteral("--pg"), conninfo(nowhere)});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.startsWith(QLatin1String("palvorin-db: ")) && r.err.contains(QLatin1String("no_such_database")), qPrintable(r.err));
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
}

// Creates a database, fills it with demo and checks the generated data on each backend.
void tst_PalvorinDb::demo()
{
    QFETCH(DbBackend, backend);
    REQUIRE_BACKEND(m_dbs, backend);
    const auto [target, targetArgs] = newTarget(backend, QStringLiteral("demo"));
    Run r = run(QStringList{QStringLiteral("create"), QStringLiteral("--admin-password"), QStringLiteral("x")} + targetArgs);
    RUN_OK(r);
    constexpr int rows = 7919;   // a prime: no table share divides it evenly
    r = run(QStringList{QStringLiteral("demo"), QStringLiteral("--log-rows"), QString::number(rows),
                        QStringLiteral("--days"), QStringLiteral("7"), QStringLiteral("--seed"), QStringLiteral("42")}
            + targetArgs);
    RUN_OK(r);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));   // no progress bar when stderr is not a terminal

    int total = 0;
    for (const QString &table : logTables) {
        const int count = scalar(target, QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
        QVERIFY2(count > 0, qPrintable(table));
        total += count;
    }
    // With 7919 rows requested, the six tables must hold exactly that many together and every one
    // at least one row.
    QCOMPARE(total, rows);

    // Three groups and 24 workstations, each with a different MAC and each pointing at an existing
    // group.
    QCOMPARE(scalar(target, QStringLiteral("SELECT COUNT(*) FROM grupos")).toInt(), 3);
    QCOMPARE(scalar(target, QStringLiteral("SELECT COUNT(*) FROM puestos")).toInt(), 24);
    QCOMPARE(scalar(target, QStringLiteral("SELECT COUNT(DISTINCT mac) FROM puestos")).toInt(), 24);
    QCOMPARE(scalar(target, QStringLiteral("SELECT COUNT(*) FROM puestos p JOIN grupos g ON g.ID = p.grupo")).toInt(), 24);
    // MIN and MAX compare host names as text, which gives PC01 and PC24 only because the numbers
    // are zero-padded to two digits.
    QCOMPARE(scalar(target, QStringLiteral("SELECT MIN(host) || ' ' || MAX(host) FROM puestos")).toString(),
             QStringLiteral("PC01 PC24"));
    const QString mac = scalar(target, QStringLiteral("SELECT mac FROM puestos WHERE host = 'PC07'")).toString();
    // A MAC is six pairs of uppercase hex digits joined by dashes.
    QVERIFY2(QRegularExpression(QStringLiteral("^([0-9A-F]{2}-){5}[0-9A-F]{2}$")).match(mac).hasMatch(), qPrintable(mac));
    QVERIFY(!scalar(target, QStringLiteral("SELECT ip FROM puestos WHERE host = 'PC07'")).toString().isEmpty());

    // The second operator: console and reports, no maintenance, no shutting down all.
    DbConnection connection;
    connection.setParams(target);
    // The first two columns must be true and the last four false, matching the loop below from
    // index 2 to 5.
    QSqlQuery op = connection.run(QStringLiteral(
        "SELECT ACCESOQM, ACCESOINF, CONFPUE, GRUPOS, APAGATODOS, ACCESOCONF FROM OPERADORES WHERE NOMBRE = 'PROFESOR'"));
    QVERIFY(op.next());
    QVERIFY(op.value(0).toBool());
    QVERIFY(op.value(1).toBool());
    for (int i = 2; i < 6; ++i)
        QVERIFY2(!op.value(i).toBool(), qPrintable(op.record().fieldName(i)));
    // The query is released before the connection is closed, so close does not leave an active
    // query behind.
    op = QSqlQuery();
    connection.close();

    // These tables hold some records still open (no TIME_END) and none that ends before it starts;
    // open records take no part in the < test.
    for (const char *table : {"LOG_APPS", "LOG_WINDOWS", "log_sessions"}) {
        QVERIFY2(scalar(target, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE TIME_END IS NULL").arg(QLatin1String(table))).toInt() > 0, table);
        QCOMPARE(scalar(target, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE TIME_END < TIME_START").arg(QLatin1String(table))).toInt(), 0);
    }
    // In SQL the doubled quote is one apostrophe, so this looks for user names that contain a
    // quote.
    QVERIFY(scalar(target, QStringLiteral("SELECT COUNT(*) FROM LOG_HTTP WHERE USUARIO LIKE '%''%'")).toInt() > 0);
    QVERIFY(scalar(target, QStringLiteral("SELECT COUNT(*) FROM LOG_HTTP WHERE USUARIO LIKE '%ñ%'")).toInt() > 0);
    QVERIFY(scalar(target, QStringLiteral("SELECT COUNT(*) FROM LOG_HTTP WHERE ESTADO = 1")).toInt() > 0);
    // Status 0 must outnumber all other statuses together by more than five to one.
    QVERIFY(scalar(target, QStringLiteral("SELECT COUNT(*) FROM LOG_HTTP WHERE ESTADO = 0")).toInt()
            > 5 * scalar(target, QStringLiteral("SELECT COUNT(*) FROM LOG_HTTP WHERE ESTADO <> 0")).toInt());
    QVERIFY(scalar(target, QStringLiteral("SELECT COUNT(*) FROM LOG_HTTP WHERE URL NOT LIKE 'https://%'")).toInt() == 0);
    // Backslashes arrive as typed (no escape processing on the way).
    QVERIFY(scalar(target, QStringLiteral("SELECT COUNT(*) FROM LOG_APPS WHERE PATH = 'C:\\Windows\\explorer.exe'")).toInt() > 0);
    QVERIFY(scalar(target, QStringLiteral("SELECT COUNT(*) FROM LOG_PRINTERS WHERE ALLOWED = 0")).toInt() > 0);
    // Every service record's TYPE lies between 0 and 3.
    QCOMPARE(scalar(target, QStringLiteral("SELECT COUNT(*) FROM log_service WHERE TYPE < 0 OR TYPE > 3")).toInt(), 0);

    // Times: within the last seven days, mostly in working hours, stored as the backend's timestamp.
    const QDateTime first = scalar(target, QStringLiteral("SELECT MIN(DATE) FROM LOG_HTTP")).toDateTime();
    const QDateTime last = scalar(target, QStringLiteral("SELECT MAX(DATE) FROM LOG_HTTP")).toDateTime();
    QVERIFY2(first.isValid() && last.isValid(), "timestamps read back");
    // With --days 7 the first record may fall on any of today and the six days before it.
    QVERIFY(first.date() >= QDate::currentDate().addDays(-6));
    // Five seconds of slack allow for clock differences between the tool and this test.
    QVERIFY(last <= QDateTime::currentDateTime().addSecs(5));
    // SQLite stores timestamps as text, so every DATE must match the exact YYYY-MM-DD HH:MM:SS
    // shape.
    if (backend == DbBackend::SQLite) {
        QCOMPARE(scalar(target, QStringLiteral("SELECT COUNT(*) FROM LOG_HTTP WHERE DATE NOT GLOB "
                                               "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'"))
                     .toInt(),
                 0);
    }
    // On SQLite the hour is characters 12 and 13 of the text: '2024-02-29 10:30:00' gives '10'; as
    // two digits it compares correctly as text from '08' to '20'.
    const int working = scalar(target, backend == DbBackend::SQLite
                                           ? QStringLiteral("SELECT COUNT(*) FROM log_service WHERE substr(TIME, 12, 2) BETWEEN '08' AND '20'")
                                           : QStringLiteral("SELECT COUNT(*) FROM log_service WHERE EXTRACT(HOUR FROM TIME) BETWEEN 8 AND 20"))
                            .toInt();
    // More than 80 percent of service records must fall between 08 and 20 hours inclusive.
    QVERIFY(working > 0.8 * scalar(target, QStringLiteral("SELECT COUNT(*) FROM log_service")).toInt());

    // The filled database must still pass check.
    r = run(QStringList{QStringLiteral("check")} + targetArgs);
    RUN_OK(r);
}

// Same seed and --until must give identical data; a different seed must give different data.
void tst_PalvorinDb::demoIsRepeatable()
{
    // The fixed --until makes the generated times independent of when the test runs.
    const auto fill = [this](const QString &path, const QString &seed) {
        RUN_OK(run({QStringLiteral("create"), QStringLiteral("--file"), path}));
        RUN_OK(run({QStringLiteral("demo"), QStringLiteral("--file"), path, QStringLiteral("--log-rows"),
                    QStringLiteral("3000"), QStringLiteral("--seed"), seed, QStringLiteral("--until"),
                    QStringLiteral("2024-02-29 10:30:00")}));
    };
    // Joins workstation, web log and session values into one string, so equal strings mean equal
    // generated content.
    const auto content = [](const QString &path) {
        return scalar(sqlite(path),
                      QStringLiteral("SELECT (SELECT group_concat(host || mac || ip, ',') FROM puestos) || "
                                     "(SELECT group_concat(USUARIO || EQUIPO || DATE || URL || ESTADO, ',') FROM LOG_HTTP) || "
                                     "(SELECT group_concat(USUARIO || TIME_START || IFNULL(TIME_END, '-'), ',') FROM log_sessions)"))
            .toString();
    };
    const QStringList paths{file(QStringLiteral("seed-a.db")), file(QStringLiteral("seed-b.db")), file(QStringLiteral("seed-c.db"))};
    fill(paths[0], QStringLiteral("5"));
    fill(paths[1], QStringLiteral("5"));
    fill(paths[2], QStringLiteral("6"));
    // RUN_OK inside fill returns only from the lambda, so a failed run is caught here before
    // comparing empty contents.
    if (QTest::currentTestFailed())
        return;
    const QString a = content(paths[0]);
    QVERIFY(!a.isEmpty());
    QCOMPARE(content(paths[1]), a);
    QVERIFY(content(paths[2]) != a);
    // The period ends at --until: the leap day's morning, nothing later.
    QCOMPARE(scalar(sqlite(paths[0]), QStringLiteral("SELECT MAX(DATE) < '2024-02-29 10:30:00' "
                                                                              "AND MIN(DATE) >= '2024-01-31' FROM LOG_HTTP"))
                 .toInt(),
             1);
}

// --progress draws the bar on stderr even though stderr is a pipe here, where demo otherwise stays
// silent.
void tst_PalvorinDb::progressBarWhenAsked()
{
    const QString path = file(QStringLiteral("progress.db"));
    RUN_OK(run({QStringLiteral("create"), QStringLiteral("--file"), path, QStringLiteral("--admin-password"), QStringLiteral("x")}));
    const Run r = run({QStringLiteral("demo"), QStringLiteral("--file"), path, QStringLiteral("--log-rows"),
                       QStringLiteral("20000"), QStringLiteral("--progress")});
    RUN_OK(r);
    // The bar is redrawn in place with carriage returns and must finish at 100% with the full row
    // count, then a newline.
    QVERIFY2(r.err.startsWith(QLatin1Char('\r')) && r.err.contains(QLatin1String("] 100%  20000/20000 rows")), qPrintable(r.err));
    QVERIFY(r.err.endsWith(QLatin1Char('\n')));
    // The bar must not leak into standard output.
    QVERIFY(!r.out.contains(QLatin1Char('\r')));
}

void tst_PalvorinDb::demoRefusesWhatItCannotFill()
{
    // Not a Palvorin database.
    const QString foreign = file(QStringLiteral("foreign.db"));
    // execute creates the SQLite file holding only this unrelated table.
    execute(sqlite(foreign), QStringLiteral("CREATE TABLE something (x INTEGER)"));
    Run r = run({QStringLiteral("demo"), QStringLiteral("--file"), foreign});
    QCOMPARE(r.exitCode, 1);
    // The single-line error must point the user to palvorin-db create.
    QVERIFY2(r.err.contains(QLatin1String("palvorin-db create")), qPrintable(r.err));
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);

    // A database already filled: the second run changes nothing.
    const QString path = file(QStringLiteral("twice.db"));
    RUN_OK(run({QStringLiteral("create"), QStringLiteral("--file"), path}));
    RUN_OK(run({QStringLiteral("demo"), QStringLiteral("--file"), path, QStringLiteral("--log-rows"), QStringLiteral("500")}));
    // The repeat must be refused and leave the 24 workstations and 500 log rows of the first run.
    r = run({QStringLiteral("demo"), QStringLiteral("--file"), path, QStringLiteral("--log-rows"), QStringLiteral("500")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QLatin1String("already holds")), qPrintable(r.err));
    QCOMPARE(scalar(sqlite(path), QStringLiteral("SELECT COUNT(*) FROM puestos")).toInt(), 24);
    int total = 0;
    for (const QString &table : logTables)
        total += scalar(sqlite(path), QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    QCOMPARE(total, 500);
}

// A write failure during demo must roll back everything demo added and restore the database to how
// create left it.
void tst_PalvorinDb::demoFailureLeavesNothing()
{
    QFETCH(DbBackend, backend);
    REQUIRE_BACKEND(m_dbs, backend);
    // The last log table fails part-way, as a full disk would: everything before it goes too.
    const auto [target, targetArgs] = newTarget(backend, QStringLiteral("failing"));
    RUN_OK(run(QStringList{QStringLiteral("create"), QStringLiteral("--admin-password"), QStringLiteral("x")} + targetArgs));
    if (backend == DbBackend::SQLite) {
        // The trigger aborts only rows with TYPE 3, so earlier inserts have already gone through
        // when it fires.
        execute(target, QStringLiteral("CREATE TRIGGER fail_late BEFORE INSERT ON log_service WHEN NEW.TYPE = 3 "
                                       "BEGIN SELECT RAISE(ABORT, 'simulated write failure'); END"));
    } else {
        // PostgreSQL needs the trigger function first, then the trigger that calls it for each
        // row.
        execute(target, QStringLiteral("CREATE FUNCTION fail_late() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                       "IF NEW.TYPE = 3 THEN RAISE EXCEPTION 'simulated write failure'; END IF; "
                                       "RETURN NEW; END $$"));
        execute(target, QStringLiteral("CREATE TRIGGER fail_late BEFORE INSERT ON log_service "
                                       "FOR EACH ROW EXECUTE FUNCTION fail_late()"));
    }
    const Run r = run(QStringList{QStringLiteral("demo"), QStringLiteral("--log-rows"), QStringLiteral("2000")} + targetArgs);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.startsWith(QLatin1String("palvorin-db: ")) && r.err.contains(QLatin1String("simulated write failure")),
             qPrintable(r.err));
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    QVERIFY(r.out.isEmpty());
    // All log tables plus the workstations and groups must be empty again after the failure.
    for (const QString &table : logTables + QStringList{QStringLiteral("puestos"), QStringLiteral("grupos")})
        QCOMPARE(scalar(target, QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(), 0);
    // The ADMIN operator written by create must survive the failed demo.
    QCOMPARE(scalar(target, QStringLiteral("SELECT COUNT(*) FROM OPERADORES")).toInt(), 1);
    // The indexes set aside during the load are back.
    QCOMPARE(scalar(target, backend == DbBackend::SQLite
                                ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ix_log_http_date'")
                                : QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'ix_log_http_date'"))
                 .toInt(),
             1);
}

// Breaks a fresh database by dropping one column and one table, then expects check to list each on
// stdout as "missing:" and to fail.
void tst_PalvorinDb::checkReportsMissingColumns()
{
    const QString path = file(QStringLiteral("damaged.db"));
    RUN_OK(run({QStringLiteral("create"), QStringLiteral("--file"), path}));
    execute(sqlite(path), QStringLiteral("ALTER TABLE puestos DROP COLUMN libre"));
    execute(sqlite(path), QStringLiteral("DROP TABLE udart"));
    const Run r = run({QStringLiteral("check"), QStringLiteral("--file"), path});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("missing: puestos.libre"), QStringLiteral("missing: udart")}));
    QVERIFY2(r.err.startsWith(QLatin1String("palvorin-db: ")), qPrintable(r.err));
}

// Round-trips passwords through encrypt and decrypt, from an argument, from standard input and
// from a terminal.
void tst_PalvorinDb::cipher()
{
    for (const QString &plain : {QStringLiteral("Sécret'1"), QStringLiteral("-starts with a dash")}) {
        // "--" ends option parsing, so a text that starts with a dash is taken as TEXT, not as an
        // option.
        Run r = run({QStringLiteral("encrypt"), QStringLiteral("--"), plain});
        RUN_OK(r);
        QVERIFY(r.out.endsWith(QLatin1Char('\n')));
        const QString cipher = r.out.chopped(1);
        QVERIFY(!cipher.isEmpty() && !cipher.contains(QLatin1Char('\n')));
        QVERIFY(cipher != plain);
        r = run({QStringLiteral("decrypt"), cipher});
        RUN_OK(r);
        QCOMPARE(r.out, plain + QLatin1Char('\n'));
    }
    // Without TEXT the password comes from standard input: its first line, as it is.
    for (const QByteArray &input : {QByteArray("S\xC3\xA9" "cret'1\n"), QByteArray("S\xC3\xA9" "cret'1\r\nsecond line\n"),
                                    QByteArray("S\xC3\xA9" "cret'1")}) {
        // A plain newline, a CRLF followed by another line, and no newline at all must all yield
        // the same password.
        const Run r = run({QStringLiteral("encrypt")}, input);
        RUN_OK(r);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));   // no prompt when nobody types
        // Decrypts the tool's output in-process, so the tool and the library must use the same
        // cipher.
        QCOMPARE(DecryptText(r.out.trimmed()), QStringLiteral("Sécret'1"));
    }

    // Typed on a terminal: a prompt, and the password is not echoed.
    {
        // script runs the command on a pseudo-terminal: -q drops its own messages, -e passes on
        // the command's exit code, -c gives the command, and the session log goes to /dev/null.
        QProcess terminal;
        terminal.start(QStringLiteral("script"), {QStringLiteral("-qec"), m_tool + QStringLiteral(" encrypt"),
                                                  QStringLiteral("/dev/null")});
        QVERIFY2(terminal.waitForStarted(), "script (util-linux) is needed");
        QByteArray seen;
        // Reads until the prompt appears or ten seconds pass with no new output.
        while (!seen.contains("Password: ") && terminal.waitForReadyRead(10000))
            seen += terminal.readAllStandardOutput();
        QVERIFY2(seen.contains("Password: "), seen.constData());
        terminal.write("typed-secret\n");
        QVERIFY(terminal.waitForFinished(10000));
        seen += terminal.readAllStandardOutput();
        // Nothing typed may appear in the terminal output, which shows echo was off.
        QVERIFY2(!seen.contains("typed-secret"), seen.constData());
        // The output must contain exactly what EncryptText produces for the typed password.
        QVERIFY2(seen.contains(EncryptText(QStringLiteral("typed-secret")).toUtf8()), seen.constData());
    }

    // Invalid base64 must fail with the exact one-line message and nothing on stdout.
    const Run bad = run({QStringLiteral("decrypt"), QStringLiteral("not*base64!")});
    QVERIFY(bad.exitCode != 0);
    QVERIFY(bad.out.isEmpty());
    QCOMPARE(bad.err, QStringLiteral("palvorin-db: Base64: Incorrect string format\n"));
}

// Uses a QCoreApplication main without a GUI; the moc include is needed because the Q_OBJECT class
// is declared in this file.
QTEST_GUILESS_MAIN(tst_PalvorinDb)
#include "tst_PalvorinDb.moc"

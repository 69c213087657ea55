/*
 * Runs the built palvorin-reports program as a child process, as a scheduled job would, with
 * PALVORIN_HOME set to a temporary directory and no display. initTestCase fills a fresh SQLite
 * database from ReportFixture. It adds two operators and writes the config.ini under database/
 * that the program reads its connection and operator from. Each test then runs the program and
 * checks its exit code, its standard error and the file it wrote. run adds the export command;
 * runProgram passes the arguments as they are.
 */
#include "FilterStore.h"

#include "ReportFixture.h"
#include "TestDatabases.h"

#include "config/IniFile.h"
#include "db/DbConnection.h"
#include "db/PasswordCipher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// palvorin-reports export, run as a program against the remembered connection of config.ini.
class tst_ExportCommand : public QObject
{
    Q_OBJECT

    TestDatabases m_dbs;
    // Home directory handed to the program, removed with the test object.
    QTemporaryDir m_home;
    ConnectionParams m_db;

    struct Result
    {
        int code;
        QString out;
        QString err;
    };

    // Prefixes the export command; help tests call runProgram directly to try the bare program.
    Result run(const QStringList &arguments) { return runProgram(QStringList{u"export"_s} + arguments); }

    // The program as a scheduled job starts it: no display of any kind.
    Result runProgram(const QStringList &arguments)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PALVORIN_HOME"_s, m_home.path());
        // With the display variables removed, a program that needed a display would fail instead
        // of showing a window.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("PALVORIN_STAGE_DIR") + u"/palvorin-reports"_s, arguments);
        // A program still running after 60 seconds ends the whole test run.
        if (!p.waitForFinished(60000))
            qFatal("palvorin-reports export hangs");
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    QString file(const QString &name) const { return m_home.filePath(name); }
    QString read(const QString &name)
    {
        QFile f(file(name));
        // A missing file reads as empty, so comparisons fail with a visible difference.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = m_dbs.fresh(DbBackend::SQLite);
        DbConnection db;
        db.setParams(m_db);
        ReportFixture::fill(db);
        // 'l''pw' is SQL quoting for the password l'pw. lector has ACCESOINF 1 and otro has 0.
        db.execute(u"INSERT INTO OPERADORES (NOMBRE, PASS, ACCESOINF) VALUES ('lector', 'l''pw', 1), ('otro', 'x', 0)"_s);
        QDir(m_home.path()).mkpath(u"database"_s);
        IniFile config(m_home.filePath(u"database/config.ini"_s));
        config.writeInteger(u"CONNECTION"_s, u"TYPE"_s, 0);
        config.writeString(u"DBOFILES"_s, m_db.databaseFile, u""_s);
        config.writeString(u"OPERATOR"_s, u"lector"_s, u""_s);
        // The stored password is EncryptText of l'pw, the same password as lector's row in
        // OPERADORES.
        config.writeString(u"OPERATOR_PWD"_s, u"lector"_s, EncryptText(u"l'pw"_s));
        QFile pw(file(u"otro.pw"_s));
        QVERIFY(pw.open(QIODevice::WriteOnly));
        // The file holds otro's password 'x' followed by a newline; the refused rows pass it with
        // --password-file.
        pw.write("x\n");
    }

    void csv()
    {
        const Result r = run({u"--report"_s, u"5"_s, u"--from"_s, u"2024-03-10"_s, u"--to"_s, u"2024-03-10"_s, u"--format"_s, u"csv"_s,
                              u"--output"_s, file(u"apps.csv"_s)});
        QCOMPARE(r.err, u""_s);
        QCOMPARE(r.code, 0);
        // bob's row ends the next day at 18:26:40, so its time is 19:26:40, which is 70000
        // seconds. The unfinished Excel row and the Game row do not appear.
        QCOMPARE(read(u"apps.csv"_s),
                 u"Usuario,Equipo,Nombre,Ruta,Fecha,Hora inicio,Hora fin,Tiempo\r\n"
                 "ana,PC01,Word,c:\\w.exe,10/03/2024,08:00:00,08:01:10,00:01:10\r\n"
                 "ana,PC01,Excel,c:\\x.exe,10/03/2024,11:00:00,12:00:00,01:00:00\r\n"
                 "bob,PC02,Word,c:\\w.exe,10/03/2024,23:00:00,18:26:40,19:26:40\r\n"_s);
        // Order and direction; the ranking keeps its positions.
        QCOMPARE(run({u"--report"_s, u"0"_s, u"--from"_s, u"2024-03-10"_s, u"--to"_s, u"2024-03-10"_s, u"--order"_s, u"DOMINIO"_s, u"--dir"_s,
                      u"desc"_s, u"--format"_s, u"csv"_s, u"--output"_s, file(u"web.csv"_s)})
                     .code,
                 0);
        // Visits on day 10 rank a.com 1 (4 visits), c'q.com 2 and b.com 3. Sorted by DOMINIO
        // descending, the rows come out as c'q.com, b.com, a.com, each keeping its rank.
        QCOMPARE(read(u"web.csv"_s), u"Ranking,Visitas,Dominio de dirección URL\r\n2,2,c'q.com\r\n3,1,b.com\r\n1,4,a.com\r\n"_s);
    }

    void exclusionsApply()
    {
        DbConnection db;
        db.setParams(m_db);
        TFilterSettings settings;
        settings.activate[1] = true;
        // The saved settings turn on activate[1] and put ana in the second list; the output below
        // shows ana's rows gone.
        FilterStore(db).save(0, settings, {QStringList{}, QStringList{u"ana"_s}, QStringList{}});
        const Result r = run({u"--report"_s, u"1"_s, u"--from"_s, u"2024-03-10"_s, u"--to"_s, u"2024-03-10"_s, u"--format"_s, u"csv"_s,
                              u"--output"_s, file(u"visits.csv"_s)});
        // The empty settings are restored before any comparison, since a failed QCOMPARE returns
        // at once and would leave the filter for later tests.
        FilterStore(db).save(0, TFilterSettings{}, {});
        QCOMPARE(r.code, 0);
        const QStringList lines = read(u"visits.csv"_s).split(u"\r\n"_s, Qt::SkipEmptyParts);
        // One heading line plus two data rows.
        QCOMPARE(lines.size(), 1 + 2);   // o'neil and bob; ana and the null user are out
        QVERIFY(!read(u"visits.csv"_s).contains(u"ana,"_s));
    }

    // Help is printed, without a window and without a display.
    void help_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("text");
        // Bare --help and -h print the export help too, which names the command.
        QTest::newRow("program") << QStringList{u"--help"_s} << u"palvorin-reports export --help"_s;
        QTest::newRow("short") << QStringList{u"-h"_s} << u"palvorin-reports export --help"_s;
        QTest::newRow("export") << QStringList{u"export"_s, u"--help"_s} << u"--password-file"_s;
    }

    void help()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, text);
        const Result r = runProgram(arguments);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains(text), qPrintable(r.out + r.err));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    }

    void refused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QStringList ok{u"--report"_s, u"1"_s, u"--from"_s, u"2024-03-10"_s, u"--to"_s, u"2024-03-10"_s, u"--format"_s, u"csv"_s};
        // Replaces the value that follows an option already in ok, or appends the option and its
        // value. For example, {"--order", "x"} is appended.
        const auto with = [&](QStringList changes) {
            QStringList args = ok;
            for (int i = 0; i + 1 < changes.size(); i += 2) {
                const int at = int(args.indexOf(changes[i]));
                if (at >= 0)
                    args[at + 1] = changes[i + 1];
                else
                    args << changes[i] << changes[i + 1];
            }
            return args;
        };
        // Invalid arguments end with code 2 and a refused operator with code 3; a missing password
        // file also counts as an argument error.
        QTest::newRow("report out of range") << with({u"--report"_s, u"16"_s}) << 2 << u"--report"_s;
        QTest::newRow("bad date") << with({u"--from"_s, u"10/03/2024"_s}) << 2 << u"--from"_s;
        QTest::newRow("from after to") << with({u"--from"_s, u"2024-03-11"_s}) << 2 << u"--from 2024-03-11 is later than --to"_s;
        QTest::newRow("bad format") << with({u"--format"_s, u"xls"_s}) << 2 << u"--format"_s;
        QTest::newRow("unknown order column") << with({u"--order"_s, u"URL;DROP"_s}) << 2 << u"--order"_s;
        QTest::newRow("bad direction") << with({u"--dir"_s, u"up"_s}) << 2 << u"--dir"_s;
        // otro has the right password but no ACCESOINF; ADMIN given otro's password is refused on
        // the password.
        QTest::newRow("no permission") << with({u"--user"_s, u"otro"_s, u"--password-file"_s, u"@otro.pw"_s}) << 3 << u"ACCESOINF"_s;
        QTest::newRow("wrong password") << with({u"--user"_s, u"ADMIN"_s, u"--password-file"_s, u"@otro.pw"_s}) << 3 << u"password"_s;
        QTest::newRow("missing password file") << with({u"--user"_s, u"ADMIN"_s, u"--password-file"_s, u"@none"_s}) << 2
                                               << "password file";
    }

    void refused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);
        // Arguments starting with '@' name a file in the home directory and are turned into its
        // full path.
        for (QString &a : arguments)
            if (a.startsWith(u'@'))
                a = file(a.mid(1));
        // An output path is always given, so the last check can show that a refused run writes no
        // file.
        const Result r = run(arguments << u"--output"_s << file(u"refused.csv"_s));
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.startsWith(u"palvorin-reports: "_s) && r.err.contains(message), qPrintable(r.err));
        // Standard error holds exactly one line.
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY(!QFile::exists(file(u"refused.csv"_s)));
    }
};

QTEST_GUILESS_MAIN(tst_ExportCommand)
#include "tst_ExportCommand.moc"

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

// palvorin-reports export, run as a program against the remembered connection of config.ini.
class tst_ExportCommand : public QObject
{
    Q_OBJECT

    TestDatabases m_dbs;
    QTemporaryDir m_home;
    ConnectionParams m_db;

    struct Result
    {
        int code;
        QString out;
        QString err;
    };

    Result run(const QStringList &arguments) { return runProgram(QStringList{"export"} + arguments); }

    // The program as a scheduled job starts it: no display of any kind.
    Result runProgram(const QStringList &arguments)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PALVORIN_HOME", m_home.path());
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("PALVORIN_STAGE_DIR") + "/palvorin-reports", arguments);
        if (!p.waitForFinished(60000))
            qFatal("palvorin-reports export hangs");
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    QString file(const QString &name) const { return m_home.filePath(name); }
    QString read(const QString &name)
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        m_db = m_dbs.fresh(DbBackend::SQLite);
        DbConnection db;
        db.setParams(m_db);
        ReportFixture::fill(db);
        db.execute("INSERT INTO OPERADORES (NOMBRE, PASS, ACCESOINF) VALUES ('lector', 'l''pw', 1), ('otro', 'x', 0)");
        QDir(m_home.path()).mkpath("database");
        IniFile config(m_home.filePath("database/config.ini"));
        config.writeInteger("CONNECTION", "TYPE", 0);
        config.writeString("DBOFILES", m_db.databaseFile, "");
        config.writeString("OPERATOR", "lector", "");
        config.writeString("OPERATOR_PWD", "lector", EncryptText("l'pw"));
        QFile pw(file("otro.pw"));
        QVERIFY(pw.open(QIODevice::WriteOnly));
        pw.write("x\n");
    }

    void csv()
    {
        const Result r = run({"--report", "5", "--from", "2024-03-10", "--to", "2024-03-10", "--format", "csv",
                              "--output", file("apps.csv")});
        QCOMPARE(r.err, "");
        QCOMPARE(r.code, 0);
        QCOMPARE(read("apps.csv"),
                 "Usuario,Equipo,Nombre,Ruta,Fecha,Hora inicio,Hora fin,Tiempo\r\n"
                 "ana,PC01,Word,c:\\w.exe,10/03/2024,08:00:00,08:01:10,00:01:10\r\n"
                 "ana,PC01,Excel,c:\\x.exe,10/03/2024,11:00:00,12:00:00,01:00:00\r\n"
                 "bob,PC02,Word,c:\\w.exe,10/03/2024,23:00:00,18:26:40,19:26:40\r\n");
        // Order and direction; the ranking keeps its positions.
        QCOMPARE(run({"--report", "0", "--from", "2024-03-10", "--to", "2024-03-10", "--order", "DOMINIO", "--dir",
                      "desc", "--format", "csv", "--output", file("web.csv")})
                     .code,
                 0);
        QCOMPARE(read("web.csv"), "Ranking,Visitas,Dominio de dirección URL\r\n2,2,c'q.com\r\n3,1,b.com\r\n1,4,a.com\r\n");
    }

    void exclusionsApply()
    {
        DbConnection db;
        db.setParams(m_db);
        TFilterSettings settings;
        settings.activate[1] = true;
        FilterStore(db).save(0, settings, {QStringList{}, QStringList{"ana"}, QStringList{}});
        const Result r = run({"--report", "1", "--from", "2024-03-10", "--to", "2024-03-10", "--format", "csv",
                              "--output", file("visits.csv")});
        FilterStore(db).save(0, TFilterSettings{}, {});
        QCOMPARE(r.code, 0);
        const QStringList lines = read("visits.csv").split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1 + 2);   // o'neil and bob; ana and the null user are out
        QVERIFY(!read("visits.csv").contains("ana,"));
    }

    // Help is printed, without a window and without a display.
    void help_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("text");
        QTest::newRow("program") << QStringList{"--help"} << "palvorin-reports export --help";
        QTest::newRow("short") << QStringList{"-h"} << "palvorin-reports export --help";
        QTest::newRow("export") << QStringList{"export", "--help"} << "--password-file";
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
        const QStringList ok{"--report", "1", "--from", "2024-03-10", "--to", "2024-03-10", "--format", "csv"};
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
        QTest::newRow("report out of range") << with({"--report", "16"}) << 2 << "--report";
        QTest::newRow("bad date") << with({"--from", "10/03/2024"}) << 2 << "--from";
        QTest::newRow("from after to") << with({"--from", "2024-03-11"}) << 2 << "--from 2024-03-11 is later than --to";
        QTest::newRow("bad format") << with({"--format", "xls"}) << 2 << "--format";
        QTest::newRow("unknown order column") << with({"--order", "URL;DROP"}) << 2 << "--order";
        QTest::newRow("bad direction") << with({"--dir", "up"}) << 2 << "--dir";
        QTest::newRow("no permission") << with({"--user", "otro", "--password-file", "@otro.pw"}) << 3 << "ACCESOINF";
        QTest::newRow("wrong password") << with({"--user", "ADMIN", "--password-file", "@otro.pw"}) << 3 << "password";
        QTest::newRow("missing password file") << with({"--user", "ADMIN", "--password-file", "@none"}) << 2
                                               << "password file";
    }

    void refused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);
        for (QString &a : arguments)
            if (a.startsWith('@'))
                a = file(a.mid(1));
        const Result r = run(arguments << "--output" << file("refused.csv"));
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.startsWith("palvorin-reports: ") && r.err.contains(message), qPrintable(r.err));
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(!QFile::exists(file("refused.csv")));
    }
};

QTEST_GUILESS_MAIN(tst_ExportCommand)
#include "tst_ExportCommand.moc"

/*
 * Checks how RememberedConnection reads the connection choices kept in an ini document and splits
 * server entries into host and port. It also checks how the first choice becomes ConnectionParams
 * for each backend type, how unusable choices are reported, and how choices are written back.
 * initTestCase points PALVORIN_HOME at a temporary folder, so default paths resolve under it. One
 * test opens a real PostgreSQL connection and swaps PGPASSWORD and PGPASSFILE to see where the
 * password comes from.
 */
#include "config/IniDocument.h"
#include "config/ProgramFolder.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/PasswordCipher.h"
#include "db/RememberedConnection.h"

#include "PgTestCluster.h"

#include <QFile>

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The connection choices of config.ini as the login dialog and palvorin-reports export read them.
class tst_RememberedConnection : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // Returns the what() text of a RememberedConnectionError thrown while reading the document or
    // taking its first choice, or an empty string when both succeed.
    static QString errorOf(const IniDocument &ini)
    {
        try {
            RememberedConnection::read(ini).firstChoice(ini);
        } catch (const RememberedConnectionError &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

private Q_SLOTS:
    // Runs before the other slots, so paths built from the program folder, such as the database
    // file expected in firstChoiceOfEachType, fall inside the temporary directory.
    void initTestCase() { qputenv("PALVORIN_HOME", m_home.path().toUtf8()); }

    // Surrounding spaces are trimmed. A trailing :port is split off only when it is a number in
    // range; otherwise the whole text stays the host and the port is 0. Brackets are removed from
    // an IPv6 address, and a bare IPv6 address is not split at its colons.
    void splitHostPort_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("host") << "dbhost" << "dbhost" << 0;
        QTest::newRow("host:port") << " dbhost:5433 " << "dbhost" << 5433;
        QTest::newRow("[v6]:port") << "[::1]:5433" << "::1" << 5433;
        QTest::newRow("[v6]") << "[::1]" << "::1" << 0;
        QTest::newRow("bare v6") << "fe80::1" << "fe80::1" << 0;
        QTest::newRow("socket folder:port") << "/var/run/postgresql:5433" << "/var/run/postgresql" << 5433;
        QTest::newRow("not a port") << "dbhost:x" << "dbhost:x" << 0;
        QTest::newRow("port out of range") << "dbhost:70000" << "dbhost:70000" << 0;
    }
    void splitHostPort()
    {
        QFETCH(QString, server);
        QFETCH(QString, host);
        QFETCH(int, port);
        QString h;
        // Starts at -1 so the comparison proves splitHostPort writes the port even when there is
        // none, setting it to 0.
        int p = -1;
        RememberedConnection::splitHostPort(server, h, p);
        QCOMPARE(h, host);
        QCOMPARE(p, port);
    }

    void firstChoiceOfEachType()
    {
        // Keys are the remembered values and their values are empty. [PWD] maps a login to its
        // enciphered password, here one containing = and ; to show that it survives the ini
        // format.
        const IniDocument pg = IniDocument::parse("[CONNECTION]\nTYPE=1\n[AUTHENTICATION]\nTYPE=1\n"
                                                  "[SERVERS]\n[::1]:5433=\nother=\n[DATABASES]\nplv=\n"
                                                  "[USERS]\nlector=\n[PWD]\nlector="
                                                  + EncryptText(QStringLiteral("s=cr;t")).toUtf8() + "\n");
        ConnectionParams p = RememberedConnection::read(pg).firstChoice(pg);
        QCOMPARE(p.backend, DbBackend::PostgreSQL);
        QCOMPARE(p.host, QStringLiteral("::1"));
        QCOMPARE(p.port, 5433);
        QCOMPARE(p.database, QStringLiteral("plv"));
        QCOMPARE(p.user, QStringLiteral("lector"));
        QCOMPARE(p.password, QStringLiteral("s=cr;t"));
        QVERIFY(!p.osAuthentication);

        // No remembered password: none is sent, so libpq may take PGPASSWORD or ~/.pgpass.
        const IniDocument noPassword = IniDocument::parse("[CONNECTION]\nTYPE=1\n[AUTHENTICATION]\nTYPE=1\n"
                                                          "[SERVERS]\ndbhost=\n");
        p = RememberedConnection::read(noPassword).firstChoice(noPassword);
        // With no [USERS] or [DATABASES] entries, the PostgreSQL choice falls back to the default
        // login and database names.
        QCOMPARE(p.user, QStringLiteral("plv_2009"));
        QCOMPARE(p.database, QStringLiteral("sql_plv_2009"));
        QVERIFY(p.password.isEmpty());

        // TYPE=2 gives SQL Server, whose server entry is passed on whole, comma and port included.
        // Here, with no [AUTHENTICATION] section, osAuthentication is set.
        const IniDocument odbc = IniDocument::parse("[CONNECTION]\nTYPE=2\n[SERVERS]\nsql\\EXPRESS,1433=\n");
        p = RememberedConnection::read(odbc).firstChoice(odbc);
        QCOMPARE(p.backend, DbBackend::SqlServer);
        QCOMPARE(p.host, QStringLiteral("sql\\EXPRESS,1433"));
        QVERIFY(p.osAuthentication);

        // TYPE=0 needs no servers: the SQLite file lies in the database folder under
        // PALVORIN_HOME.
        const IniDocument file = IniDocument::parse("[CONNECTION]\nTYPE=0\n");
        p = RememberedConnection::read(file).firstChoice(file);
        QCOMPARE(p.backend, DbBackend::SQLite);
        QCOMPARE(p.databaseFile, m_home.filePath(u"database/sql_plv_2009.db"_s));
    }

    void unusableChoicesSayWhy_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("words");
        // Each row lists words the error must contain besides the config file path: the section at
        // fault, the login, and the cipher's Base64 complaint.
        QTest::newRow("nothing remembered") << QByteArray("[Language]\nLanguage=1\n")
                                            << QStringList{u"no database connection is remembered"_s};
        QTest::newRow("no server") << QByteArray("[CONNECTION]\nTYPE=1\n") << QStringList{u"[SERVERS]"_s};
        QTest::newRow("bad password") << QByteArray("[CONNECTION]\nTYPE=1\n[AUTHENTICATION]\nTYPE=1\n[SERVERS]\nh=\n"
                                                    "[USERS]\nlector=\n[PWD]\nlector=abc\n")
                                      << QStringList{u"[PWD]"_s, u"\"lector\""_s, u"Base64"_s};
    }
    void unusableChoicesSayWhy()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, words);
        const QString error = errorOf(IniDocument::parse(ini));
        QVERIFY2(error.contains(ProgramFolder::configFile()), qPrintable(error));
        for (const QString &word : words)
            QVERIFY2(error.contains(word), qPrintable(error));
    }

    // A database login without a remembered password sends none, so the client library takes
    // PGPASSWORD or the password file, as scheduled exports rely on.
    void noRememberedPasswordLeavesItToLibpq()
    {
        PgTestCluster pg;
        REQUIRE_PG_CLUSTER(pg);
        pg.addPasswordRole(QStringLiteral("lector"), QStringLiteral("s3cr'et"));
        const IniDocument ini = IniDocument::parse(QStringLiteral("[CONNECTION]\nTYPE=1\n[AUTHENTICATION]\nTYPE=1\n"
                                                                  "[SERVERS]\n%1:%2=\n[DATABASES]\npostgres=\n"
                                                                  "[USERS]\nlector=\n")
                                                       .arg(pg.host())
                                                       .arg(pg.port())
                                                       .toUtf8());
        const ConnectionParams params = RememberedConnection::read(ini).firstChoice(ini);
        // Opens a fresh connection with the remembered params on each call, reporting failure as
        // false instead of letting DbError escape.
        const auto opens = [&params] {
            DbConnection c;
            c.setParams(params);
            try {
                c.open();
                return true;
            } catch (const DbError &) {
                return false;
            }
        };
        // The caller's PGPASSWORD and PGPASSFILE are saved here and restored after the last check,
        // since the test overwrites both.
        const QByteArray savedPassword = qgetenv("PGPASSWORD");
        const QByteArray savedFile = qgetenv("PGPASSFILE");
        qunsetenv("PGPASSWORD");
        // PGPASSFILE points to a file this test never writes, so libpq finds no password anywhere
        // and the login must fail.
        qputenv("PGPASSFILE", m_home.filePath(u"none"_s).toUtf8());
        QTRY_VERIFY(!opens());   // once the server has read its new rules

        qputenv("PGPASSWORD", "s3cr'et");
        QVERIFY(opens());
        qunsetenv("PGPASSWORD");

        QFile passFile(m_home.filePath(u"pgpass"_s));
        QVERIFY(passFile.open(QIODevice::WriteOnly));
        passFile.write(QStringLiteral("%1:%2:postgres:lector:s3cr'et\n").arg(pg.host()).arg(pg.port()).toUtf8());
        passFile.close();
        // libpq ignores a password file that group or others can read, so owner-only permissions
        // are needed for the next open to succeed.
        QVERIFY(passFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        qputenv("PGPASSFILE", passFile.fileName().toUtf8());
        QVERIFY(opens());

        savedPassword.isNull() ? qunsetenv("PGPASSWORD") : qputenv("PGPASSWORD", savedPassword);
        savedFile.isNull() ? qunsetenv("PGPASSFILE") : qputenv("PGPASSFILE", savedFile);
    }

    // What save writes, read finds again: the current entry first, no repeats, the password kept.
    void saveThenRead()
    {
        IniDocument ini;
        RememberedConnection::Choice choice;
        choice.type = RememberedConnection::Type::PostgreSQL;
        choice.current = QStringLiteral("b");
        // The items include the current entry b and a value starting with =, to check that such a
        // value survives as an ini key.
        choice.items = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("=c")};
        choice.database = QStringLiteral("db");
        choice.databaseItems = {QStringLiteral("db"), QStringLiteral("old")};
        choice.databaseLogin = true;
        choice.login = QStringLiteral("#u");
        choice.loginItems = {QStringLiteral("#u")};
        choice.rememberPassword = true;
        choice.password = QStringLiteral("pw");
        RememberedConnection::save(ini, choice);
        const IniDocument back = IniDocument::parse(ini.serialize());
        const RememberedConnection r = RememberedConnection::read(back);
        QCOMPARE(r.type, RememberedConnection::Type::PostgreSQL);
        QVERIFY(r.remembered && r.databaseLogin);
        // The current server comes first and is not repeated, while the other items keep their
        // order.
        QCOMPARE(r.servers, QStringList({u"b"_s, u"a"_s, u"=c"_s}));
        QCOMPARE(r.databases, QStringList({u"db"_s, u"old"_s}));
        QCOMPARE(r.logins, QStringList({u"#u"_s}));
        QCOMPARE(RememberedConnection::password(back, QStringLiteral("PWD"), QStringLiteral("#u")), QStringLiteral("pw"));

        // Saving again without rememberPassword removes the stored password key instead of leaving
        // the old one.
        choice.rememberPassword = false;
        RememberedConnection::save(ini, choice);
        QVERIFY(!ini.hasKey(QStringLiteral("PWD"), QStringLiteral("#u")));
    }
};

QTEST_GUILESS_MAIN(tst_RememberedConnection)
#include "tst_RememberedConnection.moc"

/*
 * Tests SQL Server discovery and the dialog that shows its results, keeping all traffic on
 * loopback. The helpers build reply datagrams made of a one-byte header, a two-byte length with
 * the low byte first, and then semicolon-separated records. FakeResponder replays fixed replies to
 * every request it gets. initTestCase points the program home at an empty folder and makes a
 * silent loopback port the default discovery target, so a browser or dialog given no options of
 * its own never sends past the machine. The tests cover parsing, live browsing beside a fake
 * PostgreSQL socket folder, the wait when nobody answers, and the dialog's loading, selection,
 * server kind and language.
 */
#include "db/SqlServerBrowser.h"
#include "db/TFrmSQLServers.h"
#include "lang/WindowLanguage.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUdpSocket>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// "ServerName;H;InstanceName;I;..." records behind the SVR_RESP header.
QByteArray response(const QByteArray &records)
{
    QByteArray datagram(1, '\x05');
    // The length is written low byte first. For example, record("H", "I") is 73 bytes long, so the
    // header is followed by 0x49 and then 0x00.
    datagram.append(char(records.size() & 0xff)).append(char(records.size() >> 8));
    return datagram + records;
}

QByteArray record(const QByteArray &server, const QByteArray &instance)
{
    // Only the server and instance names reach the expected lists. The fields after them are the
    // same in every record, so records can be joined and passed to response() as one block.
    return "ServerName;" + server + ";InstanceName;" + instance + ";IsClustered;No;Version;15.0.2000.5;tcp;1433;;";
}

// A fake SQL Server Browser on 127.0.0.1: each request is answered with the given datagrams,
// each from a socket of its own, as several machines would answer a broadcast.
class FakeResponder : public QObject
{
public:
    // Every request is answered with the whole reply list, in list order. An empty list would
    // record requests and answer none of them.
    explicit FakeResponder(QList<QByteArray> replies) : m_replies{std::move(replies)}
    {
        // QVERIFY returns from the constructor on failure and records the failure against the
        // running test function.
        QVERIFY(m_socket.bind(QHostAddress::LocalHost, 0));
        connect(&m_socket, &QUdpSocket::readyRead, this, [this] {
            while (m_socket.hasPendingDatagrams()) {
                const QNetworkDatagram request = m_socket.receiveDatagram();
                // requests keeps every payload received, so a test can check both what the browser
                // sent and how many times it sent it, including zero.
                requests << request.data();
                for (const QByteArray &reply : std::as_const(m_replies)) {
                    // Each sender socket is kept in m_senders for the responder's lifetime rather
                    // than dropped after one write.
                    auto &sender = m_senders.emplace_back(std::make_unique<QUdpSocket>());
                    sender->bind(QHostAddress::LocalHost, 0);
                    // Replies go to the request's source address and port, so they reach the
                    // browser's own socket whatever port it bound.
                    sender->writeDatagram(reply, request.senderAddress(), quint16(request.senderPort()));
                }
            }
        });
    }
    // The port is picked by the system when m_socket binds to port 0. Tests pass it to the browser
    // as its discovery port.
    quint16 port() const { return m_socket.localPort(); }

    QList<QByteArray> requests;

private:
    QList<QByteArray> m_replies;
    QUdpSocket m_socket;
    std::vector<std::unique_ptr<QUdpSocket>> m_senders;
};

// Builds options that send discovery to one loopback port and turn the local PostgreSQL search
// off, so only that port's replies can appear. waitMs is the listening window in milliseconds,
// which nobodyAnswersWithinTheWait times.
SqlServerBrowser::Options loopbackOptions(quint16 port, int waitMs)
{
    SqlServerBrowser::Options options;
    options.discoveryAddress = QHostAddress(QHostAddress::LocalHost);
    options.discoveryPort = port;
    options.waitMs = waitMs;
    options.localPostgres = false;
    return options;
}

// Returns the first-column texts in child order, so a comparison checks both the names and the
// order they are shown in.
QStringList childNames(const QTreeWidgetItem *root)
{
    QStringList names;
    for (int i = 0; i < root->childCount(); ++i)
        names << root->child(i)->text(0);
    return names;
}

// Clicks the centre of the item's rectangle in the viewport. The item must be shown on screen,
// with its parent expanded, for the click to land on it.
void clickItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

} // namespace

class tst_SqlServerBrowser : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;      // a program folder without language files or pictures
    // m_silent is bound but never read, so datagrams sent to it are not answered.
    QUdpSocket m_silent;       // a port where nobody answers

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // With an empty home there are no language files, so dialogs keep their built-in English
        // texts. dialogWithoutServers depends on this when it checks the English caption.
        qputenv("PALVORIN_HOME", m_home.path().toLocal8Bit());
        QVERIFY(m_silent.bind(QHostAddress::LocalHost, 0));
        // Whatever browses without options of its own stays on loopback.
        SqlServerBrowser::setDefaultOptions(loopbackOptions(m_silent.localPort(), 200));
    }

    void parseResponse_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QStringList>("names");
        // An instance named MSSQLSERVER, in any case, is shown as the server name alone. Any other
        // instance is shown as server\instance, in the order the records appear.
        QTest::newRow("default instance") << response(record("DBHOST", "MSSQLSERVER")) << QStringList{u"DBHOST"_s};
        QTest::newRow("two named instances")
            << response(record("DBHOST", "SQLEXPRESS") + record("DBHOST", "mssqlserver"))
            << QStringList{u"DBHOST\\SQLEXPRESS"_s, u"DBHOST"_s};
        QTest::newRow("empty value inside a record")
            << response("ServerName;A;InstanceName;I1;np;;ServerName;B;InstanceName;I2;;")
            << QStringList{u"A\\I1"_s, u"B\\I2"_s};
        // The byte 0xC9 on its own is not valid UTF-8. The expected É therefore shows that the
        // name is read as Windows-1252.
        QTest::newRow("windows-1252 name") << response(record("CAF\xc9", "X")) << QStringList{QString::fromUtf8("CAFÉ\\X")};
        // Names with a backslash in either part, a space, a control character, 300 characters, or
        // nothing at all are each dropped. The one well-formed record still comes through, so a
        // bad record does not spoil the rest of the datagram.
        QTest::newRow("hostile names dropped")
            << response(record("A\\B", "X") + record("HOST", "I\\J") + record("HO ST", "X") + record("HOST\x01", "X")
                        + record(QByteArray(300, 'H'), "X") + record("", "X") + record("OK", "Y"))
            << QStringList{u"OK\\Y"_s};
        // Any first byte other than the response header rejects the whole datagram, even though a
        // valid record follows.
        QTest::newRow("not a server response") << QByteArray("\x04\x10\x00", 3) + record("H", "I") << QStringList{};
        // The length field claims one byte more than the datagram holds. The result is an empty
        // list, not a partial parse.
        QTest::newRow("length past the datagram") << response(record("H", "I")).chopped(1) << QStringList{};
        // Two bytes are too few to hold the header and the full length field.
        QTest::newRow("header only, too short") << QByteArray("\x05\x00", 2) << QStringList{};
    }
    void parseResponse()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QStringList, names);
        QCOMPARE(SqlServerBrowser::parseResponse(datagram), names);
    }

    // Several responders, a malformed reply, a duplicate in other case; SQL Server names first,
    // then the local PostgreSQL socket.
    void browsesLoopbackResponders()
    {
        // There are four replies. The first is good. The second claims a 0xffff-byte body, and the
        // third is empty. The fourth repeats ALPHA\SQLEXPRESS in lower case and adds BETA\REPORTS.
        // The expected list keeps the first spelling, drops the duplicate and ignores both bad
        // datagrams.
        FakeResponder responder({response(record("ALPHA", "MSSQLSERVER") + record("ALPHA", "SQLEXPRESS")),
                                 QByteArray("\x05\xff\xff garbage"), QByteArray(),
                                 response(record("alpha", "sqlexpress") + record("BETA", "REPORTS"))});
        QTemporaryDir sockets;
        QLocalServer postgres;
        // The PostgreSQL entry comes from this socket file in postgresSocketDir. With postgresPort
        // 0, the expected list has no localhost:port entry.
        QVERIFY(postgres.listen(sockets.filePath(u".s.PGSQL.5432"_s)));

        SqlServerBrowser::Options options = loopbackOptions(responder.port(), 400);
        options.localPostgres = true;
        options.postgresSocketDir = sockets.path();
        options.postgresPort = 0;
        SqlServerBrowser browser(options);
        QSignalSpy finished(&browser, &SqlServerBrowser::finished);
        browser.start();
        // The browser is still running right after start() returns, so the test must wait for
        // finished before reading results.
        QVERIFY(browser.isRunning());
        QVERIFY(finished.wait(3000));

        // Exactly one request goes out, however many replies come back, and its payload is the
        // single byte 0x02.
        QCOMPARE(responder.requests, QList<QByteArray>{QByteArray(1, '\x02')});
        const QStringList expected{u"ALPHA"_s, u"ALPHA\\SQLEXPRESS"_s, u"BETA\\REPORTS"_s, sockets.path()};
        QCOMPARE(finished.at(0).at(0).toStringList(), expected);
        // servers() returns the same list that finished carried, and it still holds that list
        // after the run ends.
        QCOMPARE(browser.servers(), expected);
        QVERIFY(!browser.isRunning());
    }

    void nobodyAnswersWithinTheWait()
    {
        QUdpSocket closed;   // a port that refuses, as well as one that stays silent
        QVERIFY(closed.bind(QHostAddress::LocalHost, 0));
        const quint16 closedPort = closed.localPort();
        closed.close();
        // The same check runs for both ports: one that stays silent and one that nobody has bound.
        for (quint16 port : {m_silent.localPort(), closedPort}) {
            QElapsedTimer clock;
            clock.start();
            // ListSqlServers is the blocking call and returns the list itself.
            QCOMPARE(ListSqlServers(loopbackOptions(port, 300)), QStringList{});
            // With waitMs at 300, the call must take at least 250 ms, so it waits out the window
            // even when the port refuses at once. It must also end before 2000 ms, so it does not
            // hang.
            QVERIFY2(clock.elapsed() >= 250 && clock.elapsed() < 2000, QByteArray::number(clock.elapsed()));
        }
    }

    void findsLocalPostgres()
    {
        QTemporaryDir sockets;
        QLocalServer second;
        QLocalServer first;
        // Port 5433 is bound before port 5432, so the expected order, with 5432 first, cannot come
        // from the order the sockets were created.
        QVERIFY(second.listen(sockets.filePath(u".s.PGSQL.5433"_s)));
        QVERIFY(first.listen(sockets.filePath(u".s.PGSQL.5432"_s)));
        // A plain file named like a socket must not be listed.
        QFile notSocket(sockets.filePath(u".s.PGSQL.5434"_s));
        QVERIFY(notSocket.open(QIODevice::WriteOnly));
        // A lock file beside a live socket must not add an entry of its own.
        QFile lock(sockets.filePath(u".s.PGSQL.5432.lock"_s));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        QTcpServer tcp;
        QVERIFY(tcp.listen(QHostAddress::LocalHost, 0));

        SqlServerBrowser::Options options;
        options.sqlServer = false;   // nothing is sent at all
        options.postgresSocketDir = sockets.path();
        options.postgresPort = tcp.serverPort();
        options.waitMs = 5000;
        QElapsedTimer clock;
        clock.start();
        // Port 5432 appears as the bare folder and any other port as folder:port. The TCP listener
        // comes last, as localhost:port.
        QCOMPARE(ListSqlServers(options),
                 (QStringList{sockets.path(), sockets.path() + u":5433"_s, u"localhost:"_s + QString::number(tcp.serverPort())}));
        // waitMs is 5000, yet the call ends within 2 s, because with sqlServer off there is no
        // discovery window to wait out.
        QVERIFY(clock.elapsed() < 2000);   // no discovery to wait for

        // After the TCP server and the 5432 socket close, only 5433 is listed. Each call reflects
        // the listeners open at that moment.
        tcp.close();
        first.close();
        QCOMPARE(ListSqlServers(options), QStringList{sockets.path() + u":5433"_s});
    }

    void dialogWithoutServers()
    {
        // The controls are looked up by object name, so renaming them in the dialog breaks these
        // lookups.
        TFrmSQLServers dialog;
        auto *timer = dialog.findChild<QTimer *>(u"TimerLoad"_s);
        auto *tree = dialog.findChild<QTreeWidget *>(u"JvTreeView"_s);
        auto *ok = dialog.findChild<QPushButton *>(u"BtnOK"_s);
        QVERIFY(timer && tree && ok);
        QVERIFY(dialog.findChild<QPushButton *>(u"BtnCancel"_s) && dialog.findChild<QPushButton *>(u"BtnHelp"_s));
        QCOMPARE(dialog.windowTitle(), u"Browse for SQL Servers"_s);
        QVERIFY(!timer->isActive());
        QCOMPARE(timer->interval(), 500);
        QVERIFY(timer->isSingleShot());

        // Showing the dialog starts the timer. The list appears only after 500 ms plus the default
        // 200 ms browse window.
        dialog.show();
        QVERIFY(timer->isActive());
        QVERIFY(!dialog.isLoaded());
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isLoaded(), 3000);
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->text(0), u"Database Engine"_s);
        QCOMPARE(tree->topLevelItem(0)->childCount(), 0);
        // The root is a category, not a server, so clicking it leaves OK disabled.
        clickItem(tree, tree->topLevelItem(0));
        QVERIFY(!ok->isEnabled());
        QVERIFY(!dialog.serverSelected());
    }

    void dialogSelection()
    {
        FakeResponder responder({response(record("ALPHA", "SQLEXPRESS") + record("BETA", "MSSQLSERVER"))});
        TFrmSQLServers dialog;
        // The options are set before show(), so the first load already uses the responder.
        dialog.setBrowserOptions(loopbackOptions(responder.port(), 500));
        auto *tree = dialog.findChild<QTreeWidget *>(u"JvTreeView"_s);
        auto *ok = dialog.findChild<QPushButton *>(u"BtnOK"_s);
        dialog.show();

        // Still browsing: the root is there and a click changes nothing.
        QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItemCount(), 1, 3000);
        QVERIFY(!dialog.isLoaded());
        QTreeWidgetItem *root = tree->topLevelItem(0);
        clickItem(tree, root);
        QVERIFY(!ok->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isLoaded(), 3000);
        QVERIFY(!ok->isEnabled());
        // Once loaded, the root is expanded, which lets clickItem reach its children.
        QVERIFY(root->isExpanded());
        // BETA's default instance is shown without an instance name.
        QCOMPARE(childNames(root), (QStringList{u"ALPHA\\SQLEXPRESS"_s, u"BETA"_s}));

        clickItem(tree, root->child(1));
        QVERIFY(ok->isEnabled());
        QVERIFY(dialog.serverSelected());
        QCOMPARE(dialog.selectedServer(), u"BETA"_s);
        // Clicking back on the root clears the selection. selectedServer becomes empty and OK is
        // disabled again.
        clickItem(tree, root);
        QVERIFY(!ok->isEnabled());
        QCOMPARE(dialog.selectedServer(), QString());

        clickItem(tree, root->child(0));
        // OK accepts the dialog, and selectedServer keeps the last server clicked.
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.selectedServer(), u"ALPHA\\SQLEXPRESS"_s);
    }

    // The login dialog's connection type decides what is offered; PostgreSQL browses without a datagram.
    void dialogOffersOnlyTheChosenKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("sqlServerNames");
        QTest::addColumn<bool>("postgresNames");
        QTest::newRow("any") << int(TFrmSQLServers::ServerKind::Any) << true << true;
        QTest::newRow("SQL Server") << int(TFrmSQLServers::ServerKind::SqlServer) << true << false;
        QTest::newRow("PostgreSQL") << int(TFrmSQLServers::ServerKind::PostgreSQL) << false << true;
    }
    void dialogOffersOnlyTheChosenKind()
    {
        QFETCH(int, kind);
        QFETCH(bool, sqlServerNames);
        QFETCH(bool, postgresNames);
        FakeResponder responder({response(record("ALPHA", "SQLEXPRESS"))});
        QTemporaryDir sockets;
        QLocalServer postgres;
        QVERIFY(postgres.listen(sockets.filePath(u".s.PGSQL.5432"_s)));
        SqlServerBrowser::Options options = loopbackOptions(responder.port(), 400);
        options.localPostgres = true;
        options.postgresSocketDir = sockets.path();
        options.postgresPort = 0;

        TFrmSQLServers dialog;
        dialog.setBrowserOptions(options);
        // The kind is set before show(), so it already decides what the first load browses.
        dialog.setServerKind(TFrmSQLServers::ServerKind(kind));
        auto *tree = dialog.findChild<QTreeWidget *>(u"JvTreeView"_s);
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isLoaded(), 3000);
        QStringList expected;
        if (sqlServerNames)
            expected << u"ALPHA\\SQLEXPRESS"_s;
        if (postgresNames)
            expected << sockets.path();
        QCOMPARE(childNames(tree->topLevelItem(0)), expected);
        // When the kind is PostgreSQL, the responder receives no request at all.
        QCOMPARE(responder.requests.size(), sqlServerNames ? 1 : 0);
    }

    void dialogLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("root");
        // Language 1 is Spanish and language 2 is English in the program's own language files.
        QTest::newRow("Spanish") << 1 << "Buscar servidores de bases de datos" << "Motor de base de datos";
        QTest::newRow("English") << 2 << "Browse for SQL Servers" << "Database Engine";
    }
    void dialogLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, caption);
        QFETCH(QString, root);
        // The home points at the source data folder only while the dialog is built, because it
        // reads its language file at construction. It is then restored so later tests still see an
        // empty home.
        qputenv("PALVORIN_HOME", qgetenv("PALVORIN_SOURCE_DIR") + "/data");
        TFrmSQLServers dialog(language);
        qputenv("PALVORIN_HOME", m_home.path().toLocal8Bit());
        QVERIFY(dialog.language()->isLoaded());
        QCOMPARE(dialog.windowTitle(), caption);
        dialog.show();
        // The root label is written when the list loads, so it is read only after isLoaded().
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isLoaded(), 3000);
        QCOMPARE(dialog.findChild<QTreeWidget *>(u"JvTreeView"_s)->topLevelItem(0)->text(0), root);
    }
};

QTEST_MAIN(tst_SqlServerBrowser)
#include "tst_SqlServerBrowser.moc"

// The session helper's chat: the supervisor's lines open the window, typed lines go to the
// service, and lines typed while the service is away are sent again, in order, when it is back.
#include "ChatWindow.h"
#include "SessionClient.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

namespace {

// The service's end of the socket, played by the test.
struct FakeService
{
    explicit FakeService(const QString &path)
    {
        QVERIFY(server.listen(path));
    }
    // Both ends live in this thread: every wait keeps the event loop turning.
    QLocalSocket *peer()
    {
        if (!socket && QTest::qWaitFor([this] { return server.hasPendingConnections(); }, 15000))
            socket = server.nextPendingConnection();
        return socket;
    }
    QList<QByteArray> lines(int count)
    {
        QList<QByteArray> got;
        // The callers compare what arrived, so a timeout shows as a short list.
        static_cast<void>(QTest::qWaitFor([&] {
            while (peer() && peer()->canReadLine() && got.size() < count)
                got.append(peer()->readLine().chopped(1));
            return got.size() >= count;
        }, 15000));
        return got;
    }

    QLocalServer server;
    QLocalSocket *socket{nullptr};
};

} // namespace

class tst_SessionHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chatBothWaysAndNothingLost();
};

void tst_SessionHelper::chatBothWaysAndNothingLost()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"service.sock"_qs);
    auto service = std::make_unique<FakeService>(path);
    SessionClient client{path};
    ChatWindow chat;
    connect(&client, &SessionClient::supervisorLine, &chat, &ChatWindow::showSupervisorLine);
    connect(&chat, &ChatWindow::lineTyped, &client, &SessionClient::sendChat);
    client.start();
    client.reportWindow(u"Editor"_qs, u"/usr/bin/editor"_qs, u"notas\t.txt"_qs);
    QCOMPARE(service->lines(1), QList<QByteArray>{"WINDOW\tEditor\t/usr/bin/editor\tnotas .txt"});

    QVERIFY(!chat.isVisible());
    service->peer()->write("MSG\tHola, ¿todo bien?\n");
    QTRY_VERIFY(chat.isVisible());
    auto *log = chat.findChild<QTextBrowser *>(u"ChatLog"_qs);
    auto *line = chat.findChild<QLineEdit *>(u"ChatLine"_qs);
    auto *send = chat.findChild<QPushButton *>(u"ChatSend"_qs);
    QVERIFY(log && line && send);
    QVERIFY(log->toPlainText().contains(u"Supervisor: Hola, ¿todo bien?"_qs));

    auto type = [&](const QString &text) {
        line->setText(text);
        send->click();
    };
    type(u"Sí, gracias"_qs);
    const QList<QByteArray> first = service->lines(1);
    QCOMPARE(first.size(), 1);
    const QList<QByteArray> fields = first.first().split('\t');
    QCOMPARE(fields.size(), 4);
    QCOMPARE(fields.at(0), QByteArray("CHAT"));
    QCOMPARE(fields.at(2), QByteArray("1"));
    QCOMPARE(fields.at(3), QByteArray("Sí, gracias"));
    const QByteArray instance = fields.at(1);
    QVERIFY(log->toPlainText().contains(u"Usted: Sí, gracias"_qs));
    QVERIFY(line->text().isEmpty());
    type(u"   "_qs);   // nothing to send
    QCOMPARE(client.unconfirmed(), 1);

    // The service goes away before confirming; two more lines are typed meanwhile.
    service.reset();
    QTRY_VERIFY(!client.isConnected());
    type(u"dos"_qs);
    type(u"tres"_qs);
    QCOMPARE(client.unconfirmed(), 3);
    service = std::make_unique<FakeService>(path);
    QCOMPARE(service->lines(4),
             (QList<QByteArray>{"WINDOW\tEditor\t/usr/bin/editor\tnotas .txt", "CHAT\t" + instance + "\t1\tSí, gracias",
                                "CHAT\t" + instance + "\t2\tdos", "CHAT\t" + instance + "\t3\ttres"}));
    service->peer()->write("CHATACK\t" + instance + "\t3\n");
    QTRY_COMPARE(client.unconfirmed(), 0);
}

QTEST_MAIN(tst_SessionHelper)
#include "tst_SessionHelper.moc"

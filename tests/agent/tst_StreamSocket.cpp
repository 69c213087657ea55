// The service's own sockets: the console connection (by address and by name, more than the
// socket buffer holds in one write, refusal, the peer closing) and the helpers' listener.
#include "StreamSocket.h"
#include "UnixListener.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

class tst_StreamSocket : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bothWays_data();
    void bothWays();
    void refused();
    void peerCloses();
    void listener();
};

void tst_StreamSocket::bothWays_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("address") << u"127.0.0.1"_s;
    QTest::newRow("name") << u"localhost"_s;   // /etc/hosts: no name server asked
}

void tst_StreamSocket::bothWays()
{
    QFETCH(QString, host);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    StreamSocket socket;
    QSignalSpy connected{&socket, &StreamSocket::connected};
    socket.connectToHost(host, server.serverPort());
    QTRY_COMPARE(connected.count(), 1);
    QCOMPARE(socket.state(), StreamSocket::State::Connected);
    socket.setTcpOptions();
    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket *peer = server.nextPendingConnection();

    // Far more than the kernel takes at once: the rest goes as the peer reads, in order.
    QByteArray payload;
    for (int i = 0; payload.size() < 8 * 1024 * 1024; ++i)
        payload += QByteArray::number(i) + '\r';
    socket.write(payload.left(100));
    socket.write(payload.mid(100));
    QByteArray received;
    QTRY_VERIFY_WITH_TIMEOUT((received += peer->readAll()).size() >= payload.size(), 20000);
    QVERIFY(received == payload);

    QSignalSpy ready{&socket, &StreamSocket::readyRead};
    peer->write("PING\r");
    QTRY_VERIFY(ready.count() > 0);
    QCOMPARE(socket.readAll(), QByteArray{"PING\r"});
}

void tst_StreamSocket::refused()
{
    quint16 port = 0;
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        port = closed.serverPort();
    }
    StreamSocket socket;
    QSignalSpy failed{&socket, &StreamSocket::errorOccurred};
    QSignalSpy connected{&socket, &StreamSocket::connected};
    socket.connectToHost(u"127.0.0.1"_s, port);
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(connected.count(), 0);
    QCOMPARE(socket.state(), StreamSocket::State::Unconnected);
    QVERIFY(!socket.errorString().isEmpty());
}

void tst_StreamSocket::peerCloses()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    StreamSocket socket;
    socket.connectToHost(u"127.0.0.1"_s, server.serverPort());
    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket *peer = server.nextPendingConnection();
    QTRY_COMPARE(socket.state(), StreamSocket::State::Connected);

    QSignalSpy gone{&socket, &StreamSocket::disconnected};
    QByteArray received;
    connect(&socket, &StreamSocket::readyRead, this, [&] { received += socket.readAll(); });
    peer->write("OFF\t1\r");   // the last words before closing still arrive
    peer->disconnectFromHost();
    QTRY_COMPARE(gone.count(), 1);
    QCOMPARE(received, QByteArray{"OFF\t1\r"});
    QCOMPARE(socket.state(), StreamSocket::State::Unconnected);
}

void tst_StreamSocket::listener()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"helpers.sock"_s);
    QFile stale{path};   // left by a run that did not stop
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();

    {
        UnixListener listener;
        QVERIFY2(listener.listen(path), qPrintable(listener.errorString()));
        struct stat info{};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QVERIFY(S_ISSOCK(info.st_mode));
        QCOMPARE(info.st_mode & 0777, 0666u);   // every user's helper may connect

        QSignalSpy incoming{&listener, &UnixListener::newConnection};
        QLocalSocket helper;
        helper.connectToServer(path);
        QVERIFY(helper.waitForConnected(5000));
        QTRY_VERIFY(incoming.count() > 0);
        StreamSocket *accepted = listener.nextPendingConnection();
        QVERIFY(accepted);
        QVERIFY(!listener.nextPendingConnection());
        QByteArray received;
        connect(accepted, &StreamSocket::readyRead, this, [&] { received += accepted->readAll(); });
        helper.write("WINDOW\tEditor\t/usr/bin/editor\tnotas.txt\n");
        QTRY_COMPARE(received, QByteArray{"WINDOW\tEditor\t/usr/bin/editor\tnotas.txt\n"});
        accepted->write("MSG\thola\n");
        QTRY_VERIFY(helper.canReadLine() || helper.waitForReadyRead(100));
        QCOMPARE(helper.readLine(), QByteArray{"MSG\thola\n"});
    }
    QVERIFY(!QFileInfo::exists(path));   // the socket file goes with the listener
}

QTEST_GUILESS_MAIN(tst_StreamSocket)
#include "tst_StreamSocket.moc"

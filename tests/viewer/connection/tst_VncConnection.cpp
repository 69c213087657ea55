/*
 * Tests VncConnection against an in-process VncTestServer on loopback, and in one case against a
 * real x11vnc on its own Xvfb display. Each test opens a connection, waits on its signals through
 * QSignalSpy, then checks the connection's state, the picture it composed, or the key and pointer
 * events the server recorded. Picture rebuilds what a view would show from the picture signal's
 * patches. The leak test compares open file descriptors and VncConnection::liveThreads before and
 * after repeated rounds of connections, while freePort and listening give x11vnc a port and wait
 * until it accepts.
 */
#include "VncConnection.h"
#include "VncTestServer.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <rfb/keysym.h>

// The headless connection against the loopback test server.
class tst_VncConnection : public QObject
{
    Q_OBJECT

    // The composed picture of a connection, as a view keeps it.
    struct Picture
    {
        QImage image;
        int patches{0};
        // When the reported size differs from the canvas, the canvas is replaced by a black RGB32
        // image, so a resize drops all earlier patches and undrawn areas read as black. The
        // temporary QPainter ends at the semicolon, so the patch is fully drawn before it is
        // counted.
        void add(const QImage &patch, const QRect &target, QSize size)
        {
            if (image.size() != size) {
                image = QImage(size, QImage::Format_RGB32);
                image.fill(Qt::black);
            }
            QPainter(&image).drawImage(target.topLeft(), patch);
            ++patches;
        }
    };

    // Compares red, green and blue separately and ignores alpha. Example: (50,110,205) against
    // (40,120,200) differs by 10, 10 and 5, all within the default 12, so it matches; a difference
    // of 13 in any channel does not.
    static bool near(QColor a, QColor b, int tolerance = 12)
    {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
            && std::abs(a.blue() - b.blue()) <= tolerance;
    }
    // Counts the entries of /proc/self/fd, so it works only on Linux. QDir::System is included so
    // that descriptors linking to sockets and pipes are counted as well.
    static int openFiles() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files).size()); }

    // Port 0 lets the system choose a free port. The probe stops listening when it is destroyed on
    // return, which leaves the port free for x11vnc.
    static int freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }
    // Waits at most 500 ms, so it can be polled repeatedly inside QTRY macros.
    static bool listening(int port)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        return socket.waitForConnected(500);
    }

    // Loopback settings for the test server; the password is empty and the quality is Thumbnail
    // unless the caller gives them.
    VncSettings settings(const VncTestServer &server, const QString &password = {},
                         VncSettings::Quality quality = VncSettings::Quality::Thumbnail)
    {
        VncSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = server.port();
        s.password = password;
        s.quality = quality;
        return s;
    }

private Q_SLOTS:
    // The thumbnail row asks for a 160x100 picture; the lossless row passes an empty size, which
    // the test treats as the remote size of 640x400.
    void showsTheRemotePictureScaled_data()
    {
        QTest::addColumn<VncSettings::Quality>("quality");
        QTest::addColumn<QSize>("pictureSize");
        QTest::newRow("thumbnail") << VncSettings::Quality::Thumbnail << QSize(160, 100);
        QTest::newRow("lossless unscaled") << VncSettings::Quality::Lossless << QSize();
    }
    void showsTheRemotePictureScaled()
    {
        QFETCH(VncSettings::Quality, quality);
        QFETCH(QSize, pictureSize);
        VncTestServer server;
        QVERIFY(server.start(640, 400));
        server.fill(QColor(40, 120, 200));
        VncConnection connection;
        Picture picture;
        connect(&connection, &VncConnection::picture, this,
                [&picture](const QImage &patch, const QRect &target, QSize size) { picture.add(patch, target, size); });
        QSignalSpy connected(&connection, &VncConnection::connected);
        // The picture size is set before open, so the first patches already come at that size.
        connection.setPictureSize(pictureSize);
        connection.open(settings(server, {}, quality));
        QVERIFY(connected.wait(10000));
        // The connected signal carries the desktop name as its first argument and the remote size
        // as its second.
        QCOMPARE(connected.at(0).at(1).toSize(), QSize(640, 400));
        QCOMPARE(connected.at(0).at(0).toString(), QStringLiteral("palvorin-test"));
        const QSize expected = pictureSize.isEmpty() ? QSize(640, 400) : pictureSize;
        QTRY_COMPARE_WITH_TIMEOUT(picture.image.size(), expected, 10000);
        // The centre pixel is sampled so that the check does not depend on how the edges are
        // scaled.
        QTRY_VERIFY_WITH_TIMEOUT(near(picture.image.pixelColor(expected.width() / 2, expected.height() / 2), QColor(40, 120, 200)), 10000);

        // Changes follow, and a bigger picture size is served from the same connection.
        server.fill(QColor(220, 30, 30));
        QTRY_VERIFY_WITH_TIMEOUT(near(picture.image.pixelColor(5, 5), QColor(220, 30, 30)), 10000);
        // Resizing on the live connection makes Picture replace its canvas. The pixel near the far
        // corner then shows that the new size was filled with the current red, not only the
        // top-left area.
        connection.setPictureSize(QSize(320, 200));
        QTRY_COMPARE_WITH_TIMEOUT(picture.image.size(), QSize(320, 200), 10000);
        QVERIFY(near(picture.image.pixelColor(300, 180), QColor(220, 30, 30)));
    }

    // The password contains an apostrophe. The three opens run in order: no password, then a wrong
    // one, then the right one. Each must raise its own signal exactly once, and failed must never
    // fire.
    void passwords()
    {
        VncTestServer server;
        QVERIFY(server.start(200, 100, QStringLiteral("s3cr'et")));
        VncConnection connection;
        QSignalSpy asked(&connection, &VncConnection::passwordRequired);
        QSignalSpy refused(&connection, &VncConnection::wrongPassword);
        QSignalSpy connected(&connection, &VncConnection::connected);
        QSignalSpy failed(&connection, &VncConnection::failed);

        connection.open(settings(server));
        QVERIFY(asked.wait(10000));
        // After a password request the connection falls back to Idle, which is what allows open to
        // be called again.
        QCOMPARE(connection.state(), VncConnection::State::Idle);

        connection.open(settings(server, QStringLiteral("wrong")));
        QVERIFY(refused.wait(10000));

        connection.open(settings(server, QStringLiteral("s3cr'et")));
        QVERIFY(connected.wait(10000));
        QCOMPARE(connection.state(), VncConnection::State::Connected);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(refused.count(), 1);
        QCOMPARE(failed.count(), 0);
    }

    void keysAndPointerReachTheServer()
    {
        VncTestServer server;
        QVERIFY(server.start(300, 200));
        VncConnection connection;
        QSignalSpy connected(&connection, &VncConnection::connected);
        connection.open(settings(server, {}, VncSettings::Quality::Lossless));
        QVERIFY(connected.wait(10000));
        // A press and release of one key, then a button-1 press and release at one point. The
        // server must record them in this order, with down and buttonMask as sent.
        connection.sendKey(XK_a, true);
        connection.sendKey(XK_a, false);
        connection.sendPointer(120, 80, 1);
        connection.sendPointer(120, 80, 0);
        QTRY_COMPARE_WITH_TIMEOUT(int(server.keys().size()), 2, 10000);
        QCOMPARE(server.keys().at(0).keysym, uint32_t(XK_a));
        QVERIFY(server.keys().at(0).down);
        QVERIFY(!server.keys().at(1).down);
        QTRY_COMPARE_WITH_TIMEOUT(int(server.pointers().size()), 2, 10000);
        QCOMPARE(server.pointers().at(0).x, 120);
        QCOMPARE(server.pointers().at(0).y, 80);
        QCOMPARE(server.pointers().at(0).buttonMask, 1);
        QCOMPARE(server.pointers().at(1).buttonMask, 0);
    }

    void serverGoingAwayEndsTheConnection()
    {
        auto server = std::make_unique<VncTestServer>();
        QVERIFY(server->start(200, 100));
        VncConnection connection;
        QSignalSpy connected(&connection, &VncConnection::connected);
        QSignalSpy disconnected(&connection, &VncConnection::disconnected);
        connection.open(settings(*server));
        QVERIFY(connected.wait(10000));
        const int port = server->port();
        // Destroying the server makes the remote side go away. The connection must then emit
        // disconnected, return to Idle and leave no connection thread running.
        server.reset();
        QVERIFY(disconnected.wait(10000));
        QCOMPARE(connection.state(), VncConnection::State::Idle);
        QTRY_COMPARE(VncConnection::liveThreads(), 0);

        // Nobody listening any more: an error with its text, no hang.
        QSignalSpy failed(&connection, &VncConnection::failed);
        // Settings for the same port with nothing listening on it: open must report failed with a
        // message that names the port, within 15 seconds.
        VncSettings gone;
        gone.host = QStringLiteral("127.0.0.1");
        gone.port = port;
        connection.open(gone);
        QVERIFY(failed.wait(15000));
        QVERIFY(failed.at(0).at(0).toString().contains(QString::number(port)));
    }

    // A real x11vnc that offers only VeNCrypt with an X.509 certificate, on an Xvfb display of
    // the test's own: the connection is encrypted, the certificate is checked against the given
    // authority, and the VNC password inside the tunnel still counts.
    void encryptedWhenTheServerOffersIt()
    {
        // The temporary directory holds the authority, the server key, the certificate and the
        // combined PEM, and removes them all when the test ends.
        QTemporaryDir dir;
        const auto path = [&dir](const char *name) { return dir.filePath(QLatin1String(name)); };
        // True only if openssl finishes within 60 seconds and exits with code 0.
        const auto run = [](const QStringList &arguments) {
            QProcess openssl;
            openssl.start(QStringLiteral("openssl"), arguments);
            return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
        };
        // A self-signed authority that is valid for two days and whose key is not encrypted.
        QVERIFY(run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                     QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                     QStringLiteral("/CN=Palvorin test authority"), QStringLiteral("-keyout"), path("ca.key"),
                     QStringLiteral("-out"), path("ca.crt")}));
        QVERIFY(run({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                     QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), path("server.key"),
                     QStringLiteral("-out"), path("server.csr")}));
        QFile extensions(path("ext.cnf"));
        QVERIFY(extensions.open(QIODevice::WriteOnly));
        extensions.write("subjectAltName=IP:127.0.0.1\n");
        extensions.close();
        QVERIFY(run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), path("server.csr"),
                     QStringLiteral("-CA"), path("ca.crt"), QStringLiteral("-CAkey"), path("ca.key"),
                     QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                     QStringLiteral("-extfile"), path("ext.cnf"), QStringLiteral("-out"), path("server.crt")}));
        // The key followed by the certificate, in one file, as passed to x11vnc's -ssl option.
        QFile pem(path("server.pem"));
        QVERIFY(pem.open(QIODevice::WriteOnly));
        for (const char *part : {"server.key", "server.crt"}) {
            QFile f(path(part));
            QVERIFY(f.open(QIODevice::ReadOnly));
            pem.write(f.readAll());
        }
        pem.close();

        QProcess xvfb;
        // With -displayfd 1, Xvfb writes its chosen display number to stdout. That line is read
        // below and turned into ":N", so the test never has to pick a free display itself.
        xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                           QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                                           QStringLiteral("tcp")});
        QVERIFY2(xvfb.waitForStarted(), "Xvfb is missing (scripts/setup installs it)");
        QTRY_VERIFY_WITH_TIMEOUT(xvfb.canReadLine(), 10000);
        const QString display = QLatin1Char(':') + QString::fromLatin1(xvfb.readLine()).trimmed();
        const int port = freePort();
        QProcess x11vnc;
        // Merged channels put x11vnc's stderr into the same pipe as its stdout.
        x11vnc.setProcessChannelMode(QProcess::MergedChannels);
        // -vencrypt nodh:only and -anontls never leave VeNCrypt with X.509 as the only offer, so
        // there is no anonymous TLS. -forever and -shared keep the server up across the three
        // opens below.
        x11vnc.start(QStringLiteral("x11vnc"),
                     {QStringLiteral("-display"), display, QStringLiteral("-localhost"), QStringLiteral("-noipv6"),
                      QStringLiteral("-rfbport"), QString::number(port), QStringLiteral("-ssl"), path("server.pem"),
                      QStringLiteral("-vencrypt"), QStringLiteral("nodh:only"), QStringLiteral("-anontls"),
                      QStringLiteral("never"), QStringLiteral("-passwd"), QStringLiteral("tls-pw"),
                      QStringLiteral("-forever"), QStringLiteral("-shared")});
        QVERIFY2(x11vnc.waitForStarted(), "x11vnc is missing (scripts/setup installs it)");
        // x11vnc needs time to start, so the port is polled for up to 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(listening(port), 30000);

        VncConnection connection;
        QSignalSpy connected(&connection, &VncConnection::connected);
        QSignalSpy refused(&connection, &VncConnection::wrongPassword);
        QSignalSpy failed(&connection, &VncConnection::failed);
        VncSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = port;
        s.password = QStringLiteral("tls-pw");

        // A certificate from an authority the viewer does not trust is refused.
        connection.open(s);
        QVERIFY(failed.wait(30000));
        QCOMPARE(connected.count(), 0);

        // Once the authority is trusted the tunnel comes up, and a wrong password must still
        // produce wrongPassword. This shows that VNC authentication happens inside the tunnel.
        s.certificateAuthorities = path("ca.crt");
        s.password = QStringLiteral("nope");
        connection.open(s);
        QVERIFY(refused.wait(30000));
        s.password = QStringLiteral("tls-pw");
        connection.open(s);
        QVERIFY(connected.wait(30000));
        QCOMPARE(connection.securityType(), 19);   // VeNCrypt
        QVERIFY(connection.isEncrypted());
        QCOMPARE(connection.remoteSize(), QSize(640, 480));
        connection.close();
        // x11vnc takes its time over SIGTERM with TLS helpers about.
        x11vnc.terminate();
        // If SIGTERM is ignored for 5 seconds the process is killed, so the test cannot hang here.
        if (!x11vnc.waitForFinished(5000)) {
            x11vnc.kill();
            x11vnc.waitForFinished(5000);
        }
        xvfb.terminate();
        QVERIFY(xvfb.waitForFinished(10000));
    }

    void fourteenConnectionsComeAndGoWithoutLeaks()
    {
        VncTestServer server;
        // Each of the 4 rounds opens 14 connections at once, each asking for a 120x90 picture.
        QVERIFY(server.start(400, 300, {}, true));
        const int filesBefore = openFiles();
        for (int round = 0; round < 4; ++round) {
            std::vector<std::unique_ptr<VncConnection>> connections;
            int pictures = 0;
            for (int i = 0; i < 14; ++i) {
                auto c = std::make_unique<VncConnection>();
                c->setPictureSize(QSize(120, 90));
                connect(c.get(), &VncConnection::picture, this, [&pictures] { ++pictures; });
                c->open(settings(server));
                connections.push_back(std::move(c));
            }
            // One live thread per connection is expected while all 14 are open.
            QTRY_COMPARE(VncConnection::liveThreads(), 14);
            QTRY_VERIFY_WITH_TIMEOUT(std::all_of(connections.begin(), connections.end(),
                                                 [](const auto &c) { return c->state() == VncConnection::State::Connected; }),
                                     20000);
            // At least 28 pictures in total across the 14 connections, so the round proceeds only
            // after pictures have been flowing.
            QTRY_VERIFY_WITH_TIMEOUT(pictures >= 28, 20000);
            // Half are closed explicitly, half by their destructor.
            for (int i = 0; i < 7; ++i)
                connections[size_t(i)]->close();
            // Clearing the vector destroys all 14 connections. liveThreads is then checked without
            // retry, so close and the destructor must end their threads before returning.
            connections.clear();
            QCOMPARE(VncConnection::liveThreads(), 0);
            QTRY_COMPARE_WITH_TIMEOUT(server.clientCount(), 0, 10000);
        }
        // Checked after all rounds, so any descriptor left behind by a round would show up here.
        QCOMPARE(openFiles(), filesBefore);
    }
};

// Runs the tests under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(tst_VncConnection)
#include "tst_VncConnection.moc"

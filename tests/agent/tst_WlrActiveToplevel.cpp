// The Wayland reader against a headless sway of the test's own, with Qt client windows of the
// test's own; and against no compositor, or one without foreign toplevel management.
#include "DesktopData.h"
#include "SwayCompositor.h"

#include "WlrActiveToplevel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <wayland-server-core.h>

#include <atomic>
#include <memory>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A client window (WaylandTestWindow) with the app_id and title given; it closes when the
// object goes.
class TestWindow
{
public:
    TestWindow(const QString &socket, const QString &runtime, const QString &appId, const QString &title)
    {
        QProcessEnvironment env;
        env.insert(u"PATH"_s, qEnvironmentVariable("PATH"));
        env.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
        env.insert(u"WAYLAND_DISPLAY"_s, socket);
        env.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        env.insert(u"QT_WAYLAND_DISABLE_WINDOWDECORATION"_s, u"1"_s);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral(WAYLAND_TEST_WINDOW), {appId, title});
    }
    ~TestWindow() { close(); }

    void setTitle(const QString &title)
    {
        m_process.write(u"title %1\n"_s.arg(title).toUtf8());
        m_process.waitForBytesWritten(5000);
    }
    void close()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }

private:
    QProcess m_process;
};

// A Wayland compositor that offers no globals at all, on a socket of the test's own.
class BareCompositor
{
public:
    explicit BareCompositor(const QString &path)
    {
        m_display = wl_display_create();
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0
            || wl_display_add_socket_fd(m_display, fd) != 0) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        m_thread = std::thread{[this] {
            wl_event_loop *loop = wl_display_get_event_loop(m_display);
            while (!m_stop) {
                wl_event_loop_dispatch(loop, 20);
                wl_display_flush_clients(m_display);
            }
        }};
    }
    ~BareCompositor()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        wl_display_destroy(m_display);
    }

private:
    wl_display *m_display{nullptr};
    std::atomic_bool m_stop{false};
    std::thread m_thread;
};

} // namespace

class tst_WlrActiveToplevel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void followsActiveToplevel();
    void invalidWithoutProtocol_data();
    void invalidWithoutProtocol();

private:
    QTemporaryDir m_data;
    QTemporaryDir m_runtime;   // the client windows' own runtime folder
};

void tst_WlrActiveToplevel::initTestCase()
{
    // A .desktop file of our own, for the application name and program.
    QVERIFY(useDesktopFile(m_data, u"prueba-editor.desktop"_s,
                           "[Desktop Entry]\nType=Application\nName=Test Editor\nName[es]=Editor de prueba\n"
                           "Exec=env LANG=C cat %F\n"));
}

void tst_WlrActiveToplevel::followsActiveToplevel()
{
    SwayCompositor sway;
    QVERIFY2(sway.isValid(), qPrintable(sway.error()));
    WlrActiveToplevel reader{sway.socket()};
    QVERIFY(reader.isValid());
    QCOMPARE(reader.current().window, 0u);
    QSignalSpy changes{&reader, &WlrActiveToplevel::changed};

    // sway focuses a new window: its title, and the name and program of its .desktop file.
    TestWindow editor{sway.socket(), m_runtime.path(), u"prueba-editor"_s, u"notas.txt – Editor"_s};
    QTRY_COMPARE_WITH_TIMEOUT(reader.current().title, u"notas.txt – Editor"_s, 10000);
    const ActiveWindow first = reader.current();
    QVERIFY(first.window != 0);
    QCOMPARE(first.application, u"Editor de prueba"_s);
    QCOMPARE(first.path, QStandardPaths::findExecutable(u"cat"_s));
    QCOMPARE(first.pid, 0);

    // Title changes arrive as events: each wakes the reader once or so, at once.
    QString expected;
    QElapsedTimer clock;
    qint64 seenAfterUs = -1;
    connect(&reader, &WlrActiveToplevel::changed, this, [&](const ActiveWindow &w) {
        if (w.title == expected)
            seenAfterUs = clock.nsecsElapsed() / 1000;
    });
    QList<qint64> latencies;
    for (int i = 1; i <= 5; ++i) {
        const quint64 before = reader.wakeups();
        expected = u"borrador %1.txt – Editor"_s.arg(i);
        seenAfterUs = -1;
        clock.start();
        editor.setTitle(expected);
        // An event loop that sleeps on the descriptors (QTRY_ would add its own 10 ms naps).
        while (seenAfterUs < 0 && changes.wait(5000)) {}
        QVERIFY(seenAfterUs >= 0);
        latencies.append(seenAfterUs);
        QCOMPARE(reader.current().window, first.window);
        QVERIFY2(reader.wakeups() - before <= 3, qPrintable(QString::number(reader.wakeups() - before)));
    }
    std::sort(latencies.begin(), latencies.end());
    qInfo("title change seen after %lld us (median of 5), %lld us at most", latencies.at(2), latencies.last());
    QVERIFY(latencies.last() < 1000 * 1000);   // well within the agent's one-second interval

    // A second window takes the focus: an app_id that no .desktop file knows.
    TestWindow terminal{sway.socket(), m_runtime.path(), u"org.example.Terminal"_s, u"ana@pc01: ~"_s};
    QTRY_COMPARE_WITH_TIMEOUT(reader.current().title, u"ana@pc01: ~"_s, 10000);
    const ActiveWindow second = reader.current();
    QVERIFY(second.window != first.window);
    QCOMPARE(second.application, u"org.example.Terminal"_s);
    QCOMPARE(second.path, QString{});

    // A reader started now finds the active toplevel among those already open.
    {
        WlrActiveToplevel later{sway.socket()};
        QCOMPARE(later.current().title, second.title);
        QCOMPARE(later.current().application, second.application);
    }

    // Focus back to the editor; a title change of the window left behind is not reported.
    QVERIFY(sway.command(u"[app_id=\"prueba-editor\"] focus"_s));
    QTRY_COMPARE_WITH_TIMEOUT(reader.current().window, first.window, 5000);
    QCOMPARE(reader.current().title, u"borrador 5.txt – Editor"_s);
    QCOMPARE(reader.current().application, u"Editor de prueba"_s);
    const int seen = int(changes.count());
    terminal.setTitle(u"ignorado"_s);
    QTRY_VERIFY_WITH_TIMEOUT(sway.tree().contains("\"ignorado\""), 5000);
    editor.setTitle(u"final.txt – Editor"_s);
    QTRY_COMPARE_WITH_TIMEOUT(reader.current().title, u"final.txt – Editor"_s, 5000);
    QCOMPARE(int(changes.count()), seen + 1);

    // The active window closes: sway focuses the other; when that closes, none is active.
    editor.close();
    QTRY_COMPARE_WITH_TIMEOUT(reader.current().window, second.window, 5000);
    QCOMPARE(reader.current().title, u"ignorado"_s);
    terminal.close();
    QTRY_COMPARE_WITH_TIMEOUT(reader.current().window, 0u, 5000);
    QCOMPARE(reader.current(), ActiveWindow{});

    // The compositor goes away.
    QSignalSpy lost{&reader, &WlrActiveToplevel::connectionLost};
    sway.stop();
    QVERIFY(lost.wait(5000));
}

void tst_WlrActiveToplevel::invalidWithoutProtocol_data()
{
    QTest::addColumn<bool>("compositor");
    QTest::newRow("no compositor") << false;
    QTest::newRow("compositor without the protocol") << true;
}

void tst_WlrActiveToplevel::invalidWithoutProtocol()
{
    QFETCH(bool, compositor);
    QTemporaryDir dir;
    const QString socket = dir.filePath(u"wayland-bare"_s);
    std::unique_ptr<BareCompositor> bare;
    if (compositor)
        bare = std::make_unique<BareCompositor>(socket);
    QCOMPARE(QFile::exists(socket), compositor);
    WlrActiveToplevel reader{socket};
    QVERIFY(!reader.isValid());
    QCOMPARE(reader.current(), ActiveWindow{});
}

QTEST_GUILESS_MAIN(tst_WlrActiveToplevel)
#include "tst_WlrActiveToplevel.moc"

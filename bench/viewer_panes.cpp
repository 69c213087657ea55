// The viewer side of bench/viewer.sh: fourteen VNC views of the panes' sizes and settings in
// one window, each connected to one loopback server. Prints the pictures per second of each
// pane, the process's CPU, the memory per pane and the time from start to first picture.
#include "VncConnection.h"
#include "VncView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Adds user and system CPU time of the whole process, seconds plus microseconds, so every thread
// counts.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Reads the resident set from /proc/self/status, whose VmRSS line is in kB: "VmRSS:  51200 kB"
// gives 50.0 MB; 0 when the file or the line is missing.
double rssMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// For an even count this takes the upper middle: four sorted values give index 2; an empty input
// yields a default T.
template <typename T> T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? T{} : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SECONDS PORT...\n", argv[0]);
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    std::vector<int> ports;
    for (int i = 2; i < argc; ++i)
        ports.push_back(std::atoi(argv[i]));

    // The panes' viewer areas: nine small, four middle, one large (all shown at once here).
    QWidget window;
    window.resize(1700, 1000);
    std::vector<VncView *> views;
    std::vector<qint64> firstPicture(ports.size(), -1);
    std::vector<qint64> connectedAt(ports.size(), -1);
    QElapsedTimer clock;
    for (size_t i = 0; i < ports.size(); ++i) {
        auto *view = new VncView(&window);
        // The first nine views form a 3 by 3 grid in 220/145 steps (i = 4 sits at 220,145), the
        // next four a 2 by 2 block from x 670 (i = 11 at 670,235), and every later one the large
        // pane at 0,450.
        const QSize size = i < 9 ? QSize(213, 138) : i < 13 ? QSize(329, 229) : QSize(689, 537);
        const int x = i < 9 ? int(i % 3) * 220 : i < 13 ? 670 + int((i - 9) % 2) * 335 : 0;
        const int y = i < 9 ? int(i / 3) * 145 : i < 13 ? int((i - 9) / 2) * 235 : 450;
        view->setGeometry(x, y, size.width(), size.height());
        view->setQuality(VncSettings::Quality::Thumbnail);
        view->setMinFrameInterval(100);
        view->setScrollbars(0);
        // Stretch and scaling are applied once the connection is up; connectedAt records that
        // moment relative to clock, which starts just before the connects.
        QObject::connect(view, &VncView::OnConnected, view, [view, &connectedAt, &clock, i](VncView *, const QString &) {
            connectedAt[i] = clock.elapsed();
            view->setStretch(true);
            view->ScaleHorizontal(21, 100);
            view->ScaleVertical(18, 100);
        });
        // Only the first picture of each view is stamped; -1 stays for views that never get one.
        QObject::connect(&view->connection(), &VncConnection::picture, view, [&firstPicture, &clock, i] {
            if (firstPicture[i] < 0)
                firstPicture[i] = clock.elapsed();
        });
        views.push_back(view);
    }
    window.show();
    // Taken before any connection, so the growth divided by the pane count gives the memory per
    // pane.
    const double rssBefore = rssMb();
    clock.start();
    for (size_t i = 0; i < ports.size(); ++i)
        views[i]->Connect(QStringLiteral("127.0.0.1"), ports[i], {});

    std::vector<int> start(ports.size());
    double cpu0 = 0;
    QElapsedTimer measured;
    // After two seconds of warm-up the picture counters and CPU time are snapshotted, so the
    // connection phase stays out of the rates.
    QTimer::singleShot(2000, &app, [&] {
        for (size_t i = 0; i < views.size(); ++i)
            start[i] = views[i]->picturesReceived();
        cpu0 = cpuSeconds();
        measured.start();
    });
    // Fires once the measured span has passed; wall comes from the measured timer, not from
    // seconds, so the rates use the time that really elapsed.
    QTimer::singleShot(2000 + int(seconds * 1000), &app, [&] {
        const double wall = measured.elapsed() / 1000.0;
        const double cpu = cpuSeconds() - cpu0;
        std::vector<double> fps;
        for (size_t i = 0; i < views.size(); ++i)
            fps.push_back((views[i]->picturesReceived() - start[i]) / wall);
        const double perPane = (rssMb() - rssBefore) / double(views.size());
        std::vector<qint64> first = firstPicture;
        std::sort(fps.begin(), fps.end());
        std::printf("viewer panes=%zu fps_min=%.1f fps_median=%.1f cpu_pct=%.1f rss_mb_per_pane=%.2f "
                    "first_picture_ms=%lld connected_ms=%lld threads=%d\n",
                    views.size(), fps.front(), median(fps), 100.0 * cpu / wall, perPane,
                    static_cast<long long>(median(first)), static_cast<long long>(median(connectedAt)),
                    VncConnection::liveThreads());
        app.quit();
    });
    // Views are disconnected after the loop returns and before the window and its child views are
    // destroyed.
    const int rc = app.exec();
    for (VncView *view : views)
        view->Disconnect();
    return rc;
}

// Powering on many workstations through the wake-on-LAN dialog, against a UDP listener of
// the benchmark's own on 127.0.0.1, side by side with a bare loop of the same sends.
//   bench_wol [workstations=500] [runs=5]
#include "TFrmWol.h"
#include "WakeOnLan.h"
#include "db/DbConnection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Counts the wake-on-LAN datagrams that reach 127.0.0.1:port.
class Listener
{
public:
    // Binds a UDP socket to an ephemeral loopback port, reads that port back, and starts a thread
    // that counts datagrams until destruction.
    Listener()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int buffer = 8 * 1024 * 1024;   // capped by net.core.rmem_max
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Polls with a 20 ms timeout so a set m_stop is noticed within about 20 ms; only datagrams
        // of exactly WakeOnLan::kPacketSize bytes are counted.
        m_thread = std::thread([this] {
            char buffer[2048];
            while (!m_stop) {
                pollfd pfd{m_fd, POLLIN, 0};
                if (::poll(&pfd, 1, 20) > 0 && ::recv(m_fd, buffer, sizeof buffer, 0) == WakeOnLan::kPacketSize)
                    ++m_count;
            }
        });
    }
    // Stops and joins the thread before closing the socket it polls.
    ~Listener()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    quint16 port() const { return m_port; }
    int count() const { return m_count; }
    void reset() { m_count = 0; }

private:
    int m_fd{-1};
    quint16 m_port{0};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_count{0};
    std::thread m_thread;
};

// Upper middle for even sizes; main keeps at least one run, so the vector is never empty here.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Both counts are clamped to at least 1, so median always has data.
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    QTemporaryDir dir;
    DbConnection db;
    db.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath(QStringLiteral("wol.db")));
    db.execute(QStringLiteral("CREATE TABLE grupos (id INTEGER PRIMARY KEY, nombre TEXT)"));
    db.execute(QStringLiteral("CREATE TABLE puestos (id INTEGER PRIMARY KEY, host TEXT, mac TEXT, grupo INTEGER)"));
    db.beginTransaction();
    // Hosts are zero-padded to three digits and MACs derived from i: i = 300 gives PC300 and
    // 02-00-00-00-01-2C (300 / 256 = 1, 300 % 256 = 0x2C).
    for (int i = 1; i <= count; ++i)
        db.execute(QStringLiteral("INSERT INTO puestos (id, host, mac, grupo) VALUES (:id, :host, :mac, 0)"),
                   {{QStringLiteral("id"), i}, {QStringLiteral("host"), QStringLiteral("PC%1").arg(i, 3, 10, QLatin1Char('0'))},
                    {QStringLiteral("mac"), QStringLiteral("02-00-00-00-%1-%2").arg(i / 256, 2, 16, QLatin1Char('0'))
                                                .arg(i % 256, 2, 16, QLatin1Char('0')).toUpper()}});
    db.commit();

    Listener listener;
    std::vector<double> dialogMs;
    std::vector<double> bareMs;
    int received = count;
    for (int run = 0; run < runs; ++run) {
        // Each run builds a fresh dialog aimed at the listener and counts from zero.
        listener.reset();
        TFrmWol dialog(db, 1);
        dialog.setTask(WolWorker::Task::PowerOn);
        dialog.setVarios(true);
        dialog.setDestination(QStringLiteral("127.0.0.1"), listener.port());
        dialog.show();
        QEventLoop loop;
        // The local loop runs until the dialog reports its task finished, so dialogMs is the time
        // from the OK click to that signal.
        QObject::connect(&dialog, &TFrmWol::taskFinished, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        dialog.BtnOKClick();
        loop.exec();
        dialogMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        QElapsedTimer settle;
        settle.start();
        // Datagrams may still be queued after the dialog finishes, so the count gets up to two
        // seconds, checked every 5 ms, to reach the expected total.
        while (listener.count() < count && settle.elapsed() < 2000)
            QThread::msleep(5);
        // received keeps the lowest count over all runs, and the exit status is 1 if any run fell
        // short.
        received = std::min(received, listener.count());
    }
    // The bare loop sends the same number of packets straight through EnviarWOL, with no dialog or
    // database, for the ratio.
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 1; i <= count; ++i)
            EnviarWOL(QStringLiteral("02-00-00-00-00-01"), QStringLiteral("127.0.0.1"), listener.port());
        bareMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double dialog = median(dialogMs);
    const double bare = median(bareMs);
    std::printf("workstations=%d runs=%d dialog_ms=%.1f bare_send_ms=%.1f ratio=%.2f min_received=%d\n",
                count, runs, dialog, bare, bare > 0 ? dialog / bare : 0.0, received);
    return received == count ? 0 : 1;
}

// The console side of the agent benchmark: the console's agent server (AgentServer) on
// 127.0.0.1 answering every message with "PING", and an Xvfb display of its own on which
// it plays the window manager. Once the agent reports the first title it leaves the
// agent idle for a while (the script measures it meanwhile), then changes the active
// window's title now and then and times each change until a report carries it.
//   bench_agent_console --out DIR [--idle-seconds S] [--changes N] [--gap-ms G]
// Writes DIR/endpoint ("PORT DISPLAY"), DIR/ready when the agent is up, DIR/measuring
// while titles change, and prints title_latency_ms_* on stdout.
#include "../tests/agent/XvfbDisplay.h"

#include "agentlink/AgentConnection.h"
#include "agentlink/AgentServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class Recorder : public AgentConnectionHandler
{
public:
    QByteArray dataReceived(AgentConnection &, QByteArrayView bytes) override
    {
        std::lock_guard lock{m_mutex};
        if (!m_wanted.isEmpty() && QByteArrayView{bytes}.indexOf(m_wanted) >= 0) {
            m_seenAt = Clock::now();
            m_wanted.clear();
            m_seen.notify_all();
        }
        return QByteArrayLiteral("PING\t\r");
    }
    void connectionFailed(AgentConnection &, int) override {}
    void serverFailed(const QString &) override {}

    void expect(const QByteArray &title)
    {
        std::lock_guard lock{m_mutex};
        m_wanted = '\t' + title + '\r';
    }
    // Time the expected title arrived, or nothing after the timeout.
    std::optional<Clock::time_point> wait(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock{m_mutex};
        if (!m_seen.wait_for(lock, timeout, [this] { return m_wanted.isEmpty(); }))
            return std::nullopt;
        return m_seenAt;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_seen;
    QByteArray m_wanted;
    Clock::time_point m_seenAt{};
};

void touch(const QString &path, const QByteArray &text)
{
    QFile file{path};
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app{argc, argv};
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption outOption{QStringLiteral("out"), QStringLiteral("Folder for the hand-shake files."), QStringLiteral("dir")};
    const QCommandLineOption idleOption{QStringLiteral("idle-seconds"), QStringLiteral("Idle period."), QStringLiteral("s"), QStringLiteral("60")};
    const QCommandLineOption changesOption{QStringLiteral("changes"), QStringLiteral("Title changes."), QStringLiteral("n"), QStringLiteral("60")};
    const QCommandLineOption gapOption{QStringLiteral("gap-ms"), QStringLiteral("Mean gap between changes."), QStringLiteral("ms"), QStringLiteral("1500")};
    parser.addOptions({outOption, idleOption, changesOption, gapOption});
    parser.process(app);
    const QString out = parser.value(outOption);

    XvfbDisplay display;
    if (!display.isValid()) {
        std::fprintf(stderr, "bench_agent_console: Xvfb did not start\n");
        return 1;
    }
    Recorder recorder;
    AgentServer server{recorder};
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "bench_agent_console: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    const quint32 window = display.createWindow("bench-editor", "BenchEditor", QCoreApplication::applicationPid());
    recorder.expect("bench 0");
    display.setTitle(window, QStringLiteral("bench 0"));
    display.activate(window);
    touch(out + QStringLiteral("/endpoint"), QByteArray::number(server.serverPort()) + ' ' + display.name().toLatin1());
    if (!recorder.wait(std::chrono::seconds(60))) {
        std::fprintf(stderr, "bench_agent_console: the agent never reported the window\n");
        return 1;
    }
    touch(out + QStringLiteral("/ready"), "ready");
    std::this_thread::sleep_for(std::chrono::seconds(parser.value(idleOption).toInt()));
    touch(out + QStringLiteral("/measuring"), "measuring");

    const int changes = parser.value(changesOption).toInt();
    const int gap = parser.value(gapOption).toInt();
    std::vector<double> latencies;
    int missed = 0;
    for (int i = 1; i <= changes; ++i) {
        // A random gap, so that changes fall anywhere in the agent's send period.
        std::this_thread::sleep_for(std::chrono::milliseconds(gap / 2 + int(QRandomGenerator::global()->bounded(gap))));
        const QByteArray title = "bench " + QByteArray::number(i);
        recorder.expect(title);
        const Clock::time_point changed = Clock::now();
        display.setTitle(window, QString::fromLatin1(title));
        const auto seen = recorder.wait(std::chrono::seconds(10));
        if (!seen) {
            ++missed;
            continue;
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(*seen - changed).count());
    }
    std::printf("title_latency_ms_p50=%.1f title_latency_ms_p99=%.1f title_latency_ms_max=%.1f title_changes=%d missed=%d\n",
                percentile(latencies, 0.5), percentile(latencies, 0.99),
                latencies.empty() ? 0.0 : *std::max_element(latencies.begin(), latencies.end()), changes, missed);
    server.close();
    return 0;
}

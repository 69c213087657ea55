// What one thread per command pump would cost: N threads, each waking once per interval
// to build its command under a shared lock, as a pump per workstation would. Compare
// with bench_agentlink_server run without agents (one scheduler thread for all pumps).
//   bench_pump_threads N SECONDS [INTERVAL_MS]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

int main(int argc, char *argv[])
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
    const int intervalMs = argc > 3 ? std::atoi(argv[3]) : 1000;
    std::mutex table;
    std::atomic<bool> stop{false};
    std::atomic<unsigned long long> cycles{0};
    std::vector<std::thread> pumps;
    pumps.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        pumps.emplace_back([&, i] {
            std::string command;
            int missed = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs * i / count));
            while (!stop.load(std::memory_order_relaxed)) {
                {
                    std::lock_guard lock{table};
                    command = "PING\t";
                    ++missed;
                }
                cycles.fetch_add(1, std::memory_order_relaxed);
                std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
            }
        });
    }
    // Measure after every thread is running.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const unsigned long long startCycles = cycles.load();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto cpu = [](const rusage &r) {
        return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    };
    std::printf("threads=%d cycles_per_s=%.0f cpu_pct=%.1f rss_mb=%ld\n", count,
                double(cycles.load() - startCycles) / wall, 100 * (cpu(after) - cpu(before)) / wall,
                after.ru_maxrss / 1024);
    stop = true;
    for (auto &pump : pumps)
        pump.join();
    return 0;
}

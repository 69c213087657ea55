#pragma once

#include <QRecursiveMutex>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QObject;
class TTareaCliente;

// Runs the command pumps of every workstation entry on one thread. Each entry keeps its
// own cycle: its first cycle comes one interval after its pump starts and every further
// one an interval after the previous cycle ended, as a thread per entry that sleeps
// between cycles would do, without a thread per entry.
//
// A cycle runs under the table lock. Rows to repaint are handed to the main thread and
// the scheduler waits until they are repainted, holding no lock meanwhile.
class PumpScheduler
{
public:
    using Entries = std::vector<std::shared_ptr<TTareaCliente>>;
    // Runs on the main thread (in mainContext's thread) with the entries to repaint.
    using Repaint = std::function<void(const Entries &)>;

    PumpScheduler(QRecursiveMutex &tableLock, QObject *mainContext, Repaint repaint);
    ~PumpScheduler();
    PumpScheduler(const PumpScheduler &) = delete;
    PumpScheduler &operator=(const PumpScheduler &) = delete;

    void setInterval(std::chrono::milliseconds interval);
    std::chrono::milliseconds interval() const;

    // Both are called with the table lock held. A stopped pump builds no further command.
    void start(const std::shared_ptr<TTareaCliente> &entry);
    void stop(TTareaCliente &entry);

    quint64 cycles() const { return m_cycles.load(std::memory_order_relaxed); }

private:
    using Clock = std::chrono::steady_clock;
    // Entries whose cycles run in one hold of the table lock.
    static constexpr std::size_t kCyclesPerLock = 256;

    void run();
    void runBatch(Entries &batch);
    void waitForRepaint(const Entries &entries);

    QRecursiveMutex &m_tableLock;
    QObject *m_mainContext;
    Repaint m_repaint;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::multimap<Clock::time_point, std::shared_ptr<TTareaCliente>> m_queue;
    std::chrono::milliseconds m_interval{1000};
    std::atomic<bool> m_stop{false};
    std::atomic<quint64> m_cycles{0};
    std::thread m_thread;
};

/*
 * Runs every entry's pump from one thread, started at the first start, that sleeps until the
 * earliest due time in a queue keyed by time. start and stop, called under the table lock, add or
 * drop an entry's slot under the scheduler's mutex. run takes every due entry, runs their cycles
 * in chunks under the table lock, waits for the main thread's repaint, and requeues the entries
 * still active.
 */
#include "PumpScheduler.h"

#include "TTareaCliente.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QObject>

#include <pthread.h>

PumpScheduler::PumpScheduler(QRecursiveMutex &tableLock, QObject *mainContext, Repaint repaint)
    : m_tableLock{tableLock}, m_mainContext{mainContext}, m_repaint{std::move(repaint)}
{
}

PumpScheduler::~PumpScheduler()
{
    {
        std::lock_guard lock{m_mutex};
        // Set under the mutex so that run, which checks it under the same lock, cannot miss the
        // notification between its check and its wait.
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void PumpScheduler::setInterval(std::chrono::milliseconds interval)
{
    std::lock_guard lock{m_mutex};
    // Clamped, so a zero or negative interval becomes 1 ms.
    m_interval = std::max(interval, std::chrono::milliseconds{1});
}

std::chrono::milliseconds PumpScheduler::interval() const
{
    std::lock_guard lock{m_mutex};
    return m_interval;
}

void PumpScheduler::start(const std::shared_ptr<TTareaCliente> &entry)
{
    std::lock_guard lock{m_mutex};
    if (entry->pumpState({}).active || entry->removed())
        return;
    entry->pumpState({}).active = true;
    entry->pumpState({}).nextCycle = Clock::now() + m_interval;
    // The thread needs waking only when the new entry is due before the current head, since its
    // wait already ends by that time.
    const bool primero = m_queue.empty() || entry->pumpState({}).nextCycle < m_queue.begin()->first;
    m_queue.emplace(entry->pumpState({}).nextCycle, entry);
    if (!m_thread.joinable()) {
        m_thread = std::thread{[this] { run(); }};
        ::pthread_setname_np(m_thread.native_handle(), "palvorin-pumps");
    } else if (primero) {
        m_wake.notify_one();
    }
}

void PumpScheduler::stop(TTareaCliente &entry)
{
    std::lock_guard lock{m_mutex};
    if (!entry.pumpState({}).active)
        return;
    entry.pumpState({}).active = false;
    // Not queued while its cycle runs; the batch then drops it.
    auto [desde, hasta] = m_queue.equal_range(entry.pumpState({}).nextCycle);
    for (auto it = desde; it != hasta; ++it) {
        if (it->second.get() == &entry) {
            m_queue.erase(it);
            break;
        }
    }
}

void PumpScheduler::run()
{
    std::unique_lock lock{m_mutex};
    while (!m_stop) {
        if (m_queue.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const auto ahora = Clock::now();
        const auto siguiente = m_queue.begin()->first;
        if (ahora < siguiente) {
            m_wake.wait_until(lock, siguiente);
            continue;
        }
        Entries batch;
        while (!m_queue.empty() && m_queue.begin()->first <= ahora) {
            batch.push_back(std::move(m_queue.begin()->second));
            m_queue.erase(m_queue.begin());
        }
        // Released so that start and stop, which hold the table lock and then take this mutex, can
        // proceed while the batch waits for the table lock.
        lock.unlock();
        runBatch(batch);
        lock.lock();
        // Measured from the end of the batch, so each entry's next slot is one interval after its
        // cycle finished.
        const auto proximo = Clock::now() + m_interval;
        for (auto &entry : batch) {
            if (entry->pumpState({}).active) {
                entry->pumpState({}).nextCycle = proximo;
                m_queue.emplace(proximo, std::move(entry));
            }
        }
    }
}

void PumpScheduler::runBatch(Entries &batch)
{
    Entries repaint;
    // For example, 600 due entries take the table lock three times: 0-255, 256-511, 512-599.
    for (std::size_t desde = 0; desde < batch.size(); desde += kCyclesPerLock) {
        const std::size_t hasta = std::min(batch.size(), desde + kCyclesPerLock);
        QMutexLocker tabla{&m_tableLock};
        for (std::size_t i = desde; i < hasta; ++i) {
            TTareaCliente &entry = *batch[i];
            if (!entry.pumpState({}).active)
                continue;
            if (entry.runCycle())
                repaint.push_back(batch[i]);
        }
    }
    m_cycles.fetch_add(batch.size(), std::memory_order_relaxed);
    if (!repaint.empty())
        waitForRepaint(repaint);
}

void PumpScheduler::waitForRepaint(const Entries &entries)
{
    struct Espera
    {
        std::mutex mutex;
        std::condition_variable hecho;
        bool listo{false};
    };
    // Shared with the queued call, so this state stays alive if the wait ends early on stop before
    // the main thread runs the call.
    auto espera = std::make_shared<Espera>();
    QMetaObject::invokeMethod(
        m_mainContext,
        [espera, entries, repaint = m_repaint] {
            repaint(entries);
            std::lock_guard lock{espera->mutex};
            espera->listo = true;
            espera->hecho.notify_one();
        },
        Qt::QueuedConnection);
    // The wait ends early when the scheduler stops, so that shutting down on the main
    // thread never waits for a repaint that only the main thread could run.
    std::unique_lock lock{espera->mutex};
    while (!espera->listo && !m_stop)
        espera->hecho.wait_for(lock, std::chrono::milliseconds{50});
}

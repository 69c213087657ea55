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
    using Entradas = std::vector<std::shared_ptr<TTareaCliente>>;
    // Runs on the main thread (in mainContext's thread) with the entries to repaint.
    using Repintar = std::function<void(const Entradas &)>;

    PumpScheduler(QRecursiveMutex &tableLock, QObject *mainContext, Repintar repintar);
    ~PumpScheduler();
    PumpScheduler(const PumpScheduler &) = delete;
    PumpScheduler &operator=(const PumpScheduler &) = delete;

    void setIntervalo(std::chrono::milliseconds intervalo);
    std::chrono::milliseconds intervalo() const;

    // Both are called with the table lock held. A stopped pump builds no further command.
    void iniciar(const std::shared_ptr<TTareaCliente> &entrada);
    void detener(TTareaCliente &entrada);

    quint64 ciclos() const { return m_ciclos.load(std::memory_order_relaxed); }

private:
    using Reloj = std::chrono::steady_clock;
    // Entries whose cycles run in one hold of the table lock.
    static constexpr std::size_t kCiclosPorBloqueo = 256;

    void run();
    void ejecutarLote(Entradas &lote);
    void esperarRepintado(const Entradas &entradas);

    QRecursiveMutex &m_tableLock;
    QObject *m_mainContext;
    Repintar m_repintar;

    mutable std::mutex m_mutex;
    std::condition_variable m_despertar;
    std::multimap<Reloj::time_point, std::shared_ptr<TTareaCliente>> m_cola;
    std::chrono::milliseconds m_intervalo{1000};
    std::atomic<bool> m_parar{false};
    std::atomic<quint64> m_ciclos{0};
    std::thread m_hilo;
};

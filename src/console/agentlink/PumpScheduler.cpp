#include "PumpScheduler.h"

#include "TTareaCliente.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QObject>

#include <pthread.h>

PumpScheduler::PumpScheduler(QRecursiveMutex &tableLock, QObject *mainContext, Repintar repintar)
    : m_tableLock{tableLock}, m_mainContext{mainContext}, m_repintar{std::move(repintar)}
{
}

PumpScheduler::~PumpScheduler()
{
    {
        std::lock_guard lock{m_mutex};
        m_parar = true;
    }
    m_despertar.notify_all();
    if (m_hilo.joinable())
        m_hilo.join();
}

void PumpScheduler::setIntervalo(std::chrono::milliseconds intervalo)
{
    std::lock_guard lock{m_mutex};
    m_intervalo = std::max(intervalo, std::chrono::milliseconds{1});
}

std::chrono::milliseconds PumpScheduler::intervalo() const
{
    std::lock_guard lock{m_mutex};
    return m_intervalo;
}

void PumpScheduler::iniciar(const std::shared_ptr<TTareaCliente> &entrada)
{
    std::lock_guard lock{m_mutex};
    if (entrada->pumpState({}).active || entrada->quitado())
        return;
    entrada->pumpState({}).active = true;
    entrada->pumpState({}).nextCycle = Reloj::now() + m_intervalo;
    const bool primero = m_cola.empty() || entrada->pumpState({}).nextCycle < m_cola.begin()->first;
    m_cola.emplace(entrada->pumpState({}).nextCycle, entrada);
    if (!m_hilo.joinable()) {
        m_hilo = std::thread{[this] { run(); }};
        ::pthread_setname_np(m_hilo.native_handle(), "palvorin-pumps");
    } else if (primero) {
        m_despertar.notify_one();
    }
}

void PumpScheduler::detener(TTareaCliente &entrada)
{
    std::lock_guard lock{m_mutex};
    if (!entrada.pumpState({}).active)
        return;
    entrada.pumpState({}).active = false;
    // Not queued while its cycle runs; the lote then drops it.
    auto [desde, hasta] = m_cola.equal_range(entrada.pumpState({}).nextCycle);
    for (auto it = desde; it != hasta; ++it) {
        if (it->second.get() == &entrada) {
            m_cola.erase(it);
            break;
        }
    }
}

void PumpScheduler::run()
{
    std::unique_lock lock{m_mutex};
    while (!m_parar) {
        if (m_cola.empty()) {
            m_despertar.wait(lock);
            continue;
        }
        const auto ahora = Reloj::now();
        const auto siguiente = m_cola.begin()->first;
        if (ahora < siguiente) {
            m_despertar.wait_until(lock, siguiente);
            continue;
        }
        Entradas lote;
        while (!m_cola.empty() && m_cola.begin()->first <= ahora) {
            lote.push_back(std::move(m_cola.begin()->second));
            m_cola.erase(m_cola.begin());
        }
        lock.unlock();
        ejecutarLote(lote);
        lock.lock();
        const auto proximo = Reloj::now() + m_intervalo;
        for (auto &entrada : lote) {
            if (entrada->pumpState({}).active) {
                entrada->pumpState({}).nextCycle = proximo;
                m_cola.emplace(proximo, std::move(entrada));
            }
        }
    }
}

void PumpScheduler::ejecutarLote(Entradas &lote)
{
    Entradas repintar;
    for (std::size_t desde = 0; desde < lote.size(); desde += kCiclosPorBloqueo) {
        const std::size_t hasta = std::min(lote.size(), desde + kCiclosPorBloqueo);
        QMutexLocker tabla{&m_tableLock};
        for (std::size_t i = desde; i < hasta; ++i) {
            TTareaCliente &entrada = *lote[i];
            if (!entrada.pumpState({}).active)
                continue;
            if (entrada.ejecutarCiclo())
                repintar.push_back(lote[i]);
        }
    }
    m_ciclos.fetch_add(lote.size(), std::memory_order_relaxed);
    if (!repintar.empty())
        esperarRepintado(repintar);
}

void PumpScheduler::esperarRepintado(const Entradas &entradas)
{
    struct Espera
    {
        std::mutex mutex;
        std::condition_variable hecho;
        bool listo{false};
    };
    auto espera = std::make_shared<Espera>();
    QMetaObject::invokeMethod(
        m_mainContext,
        [espera, entradas, repintar = m_repintar] {
            repintar(entradas);
            std::lock_guard lock{espera->mutex};
            espera->listo = true;
            espera->hecho.notify_one();
        },
        Qt::QueuedConnection);
    // The wait ends early when the scheduler stops, so that shutting down on the main
    // thread never waits for a repaint that only the main thread could run.
    std::unique_lock lock{espera->mutex};
    while (!espera->listo && !m_parar)
        espera->hecho.wait_for(lock, std::chrono::milliseconds{50});
}

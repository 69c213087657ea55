/*
 * Keeps the table of TTareaCliente entries. They are owned in m_entries, in table order, with a
 * second index m_byHost on the ASCII-uppercased host. m_lock guards both, and it is also given to
 * the PumpScheduler. The private lookups take no lock, so their callers, including Locked, must
 * hold it. Repaints asked for from other threads are queued as weak pointers and handed to the
 * main thread in bursts by m_repaintDelivery, and only entries not marked removed emit
 * repintarFila.
 */
#include "ListaPuestos.h"

#include "AgentLinkLog.h"
#include "PumpScheduler.h"
#include "TTareaCliente.h"

#include "WorkstationStore.h"

#include "config/TextCodec.h"

#include <QHash>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>

ListaPuestos::ListaPuestos(WorkstationStore &store, QObject *parent)
    : QObject{parent}, m_store{store}
{
    // The scheduler shares the table's lock, and for each entry it hands back, it repaints that
    // entry's row.
    m_pumps = std::make_unique<PumpScheduler>(
        m_lock, this, [this](const PumpScheduler::Entries &entradas) {
            for (const auto &entrada : entradas)
                repaintOnMainThread(*entrada);
        });
    m_pumps->setInterval(std::chrono::milliseconds{kIntervaloPing});
    // Single-shot, so a burst of requests gives one delivery after kRepaintDelay.
    m_repaintDelivery.setSingleShot(true);
    m_repaintDelivery.setInterval(kRepaintDelay);
    connect(&m_repaintDelivery, &QTimer::timeout, this, &ListaPuestos::repaintPending);
}

ListaPuestos::~ListaPuestos()
{
    // Pumps first: none may run a cycle on entries being released.
    m_pumps.reset();
}

// Copies four fields of the row; Fila is set later by append.
std::shared_ptr<TTareaCliente> ListaPuestos::entryFromRow(const WorkstationRow &row)
{
    auto entry = std::make_shared<TTareaCliente>();
    entry->Host = row.host;
    entry->IdPuesto = row.id;
    entry->Volumen = row.volume;
    entry->NombreGrupo = row.groupName;
    return entry;
}

// Fila is the 1-based position at the time of appending, so the first entry gets 1. m_byHost keeps
// a raw pointer that stays valid only while m_entries owns the entry.
void ListaPuestos::append(std::shared_ptr<TTareaCliente> entrada, bool iniciar)
{
    QMutexLocker bloqueo{&m_lock};
    m_byHost.insert(TextCodec::asciiUpper(entrada->Host), entrada.get());
    m_entries.push_back(entrada);
    entrada->Fila = int(m_entries.size());
    if (iniciar)
        m_pumps->start(entrada);
}

void ListaPuestos::AnadirPuesto(const QString &host, bool iniciar)
{
    if (const auto row = m_store.findByHost(host))
        append(entryFromRow(*row), iniciar);
}

// For the rows A(id 1), B(id 2), A(id 3), order becomes 0, 1, 0, so three entries are made and the
// third one copies id 1. Hosts are matched with exact case here. The store is read before locking.
// append takes m_lock again while it is already held here, so the lock must allow the same thread
// to take it twice.
void ListaPuestos::CargarPuestos(bool iniciar)
{
    // Each row's entry takes the values of the first row with its host, as a search by
    // host would find.
    const std::vector<WorkstationRow> rows = m_store.loadAll();
    QHash<QString, std::size_t> firstWithHost;
    std::vector<std::size_t> order;
    order.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto it = firstWithHost.constFind(rows[i].host);
        if (it != firstWithHost.constEnd()) {
            order.push_back(*it);
            continue;
        }
        firstWithHost.insert(rows[i].host, i);
        order.push_back(i);
    }
    QMutexLocker bloqueo{&m_lock};
    m_entries.reserve(m_entries.size() + order.size());
    for (const std::size_t i : order)
        append(entryFromRow(rows[i]), iniciar);
}

// Does nothing for null or for an entry not in the table. The pump stops first. markRemoved then
// keeps queued repaints of this entry from emitting. remove(key, value) drops only this entry's
// pairing, so another entry with the same host stays findable. The Fila numbers of later entries
// stay as they were until RenumerarPuestos.
void ListaPuestos::QuitarPuesto(TTareaCliente *entrada)
{
    if (!entrada)
        return;
    QMutexLocker bloqueo{&m_lock};
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const auto &e) { return e.get() == entrada; });
    if (it == m_entries.end())
        return;
    m_pumps->stop(*entrada);
    entrada->markRemoved({});
    m_byHost.remove(TextCodec::asciiUpper(entrada->Host), entrada);
    m_entries.erase(it);
}

void ListaPuestos::GuardarEstadoPuesto(TTareaCliente *entrada)
{
    if (!entrada)
        return;
    bool sinConexion = false;
    int volumen = 0;
    int id = 0;
    {
        QMutexLocker bloqueo{&m_lock};
        // The pointer may have been removed since the caller got it, so only a listed entry is
        // read.
        if (!contains(entrada))
            return;
        sinConexion = entrada->SinConexion;
        volumen = entrada->Volumen;
        id = entrada->IdPuesto;
    }
    // Saved without the table lock, so agents keep being answered meanwhile.
    m_store.saveState(id, sinConexion, volumen);
}

// Gives 1-based numbers in table order again, after removals or sorting.
void ListaPuestos::RenumerarPuestos()
{
    QMutexLocker bloqueo{&m_lock};
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_entries[i]->Fila = int(i + 1);
}

// Case-sensitive order by UTF-16 code units; stable, so equal hosts keep their earlier order. Fila
// is not updated here.
void ListaPuestos::OrdenarPuestos(bool ascendente)
{
    QMutexLocker bloqueo{&m_lock};
    std::stable_sort(m_entries.begin(), m_entries.end(), [ascendente](const auto &a, const auto &b) {
        const int orden = QString::compare(a->Host, b->Host, Qt::CaseSensitive);
        return ascendente ? orden < 0 : orden > 0;
    });
}

void ListaPuestos::IniciarBombas()
{
    QMutexLocker bloqueo{&m_lock};
    for (const auto &entrada : m_entries)
        m_pumps->start(entrada);
}

void ListaPuestos::setIntervaloPing(int ms)
{
    m_pumps->setInterval(std::chrono::milliseconds{ms});
}

int ListaPuestos::intervaloPing() const
{
    return int(m_pumps->interval().count());
}

int ListaPuestos::count() const
{
    QMutexLocker bloqueo{&m_lock};
    return int(m_entries.size());
}

// 0-based position, unlike the 1-based Fila; out of range gives null.
TTareaCliente *ListaPuestos::entryAt(int position) const
{
    if (position < 0 || std::size_t(position) >= m_entries.size())
        return nullptr;
    return m_entries[std::size_t(position)].get();
}

bool ListaPuestos::contains(const TTareaCliente *entry) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [entry](const auto &e) { return e.get() == entry; });
}

// Lookup ignores ASCII case. If the table holds "pc1" and then "PC1", both share the key "PC1", so
// the scan returns "pc1", the first in table order, which may change after OrdenarPuestos.
TTareaCliente *ListaPuestos::findHost(const QString &host) const
{
    const QString key = TextCodec::asciiUpper(host);
    auto it = m_byHost.constFind(key);
    if (it == m_byHost.constEnd())
        return nullptr;
    // count() looks at this key's entries only; stepping the iterator past them would
    // compare the next bucket's key as well, a cache miss on every message.
    if (m_byHost.count(key) == 1)
        return it.value();
    // Hosts differing only in case: the first one in table order.
    for (const auto &entry : m_entries) {
        if (TextCodec::asciiUpper(entry->Host) == key)
            return entry.get();
    }
    return it.value();
}

// A linear search with exact case, so it finds only the very host string given.
TTareaCliente *ListaPuestos::findHostExact(const QString &host) const
{
    for (const auto &entry : m_entries) {
        if (entry->Host == host)
            return entry.get();
    }
    return nullptr;
}

TTareaCliente *ListaPuestos::findId(int id) const
{
    for (const auto &entry : m_entries) {
        if (entry->IdPuesto == id)
            return entry.get();
    }
    return nullptr;
}

// Locked's methods take no lock of their own and read m_lista directly.
int ListaPuestos::Locked::count() const
{
    return int(m_lista.m_entries.size());
}

// A 0-based position, or -1 when the entry is not in the table.
int ListaPuestos::Locked::indexOf(const TTareaCliente *entrada) const
{
    const auto &puestos = m_lista.m_entries;
    for (std::size_t i = 0; i < puestos.size(); ++i) {
        if (puestos[i].get() == entrada)
            return int(i);
    }
    return -1;
}

// The & qualifier rejects these calls on a temporary Locked, so a pointer comes only from a Locked
// that the caller still holds.
TTareaCliente *ListaPuestos::Locked::at(int posicion) const &
{
    return m_lista.entryAt(posicion);
}

TTareaCliente *ListaPuestos::Locked::findHost(const QString &host) const &
{
    return m_lista.findHost(host);
}

TTareaCliente *ListaPuestos::Locked::findHostExact(const QString &host) const &
{
    return m_lista.findHostExact(host);
}

TTareaCliente *ListaPuestos::Locked::findId(int idPuesto) const &
{
    return m_lista.findId(idPuesto);
}

void ListaPuestos::Locked::requestRepaint(TTareaCliente &entrada) const
{
    // const_cast because Locked holds its list as const; requestRepaint changes only the repaint
    // queue.
    const_cast<ListaPuestos &>(m_lista).requestRepaint(entrada);
}

// Matches exact names and changes only the entries in memory. An empty anterior renames every
// entry that has no group.
void ListaPuestos::RenombrarGrupo(const QString &anterior, const QString &nuevo)
{
    QMutexLocker bloqueo{&m_lock};
    for (const auto &entrada : m_entries) {
        if (entrada->NombreGrupo == anterior)
            entrada->NombreGrupo = nuevo;
    }
}

void ListaPuestos::BorrarGrupo(const QString &nombre)
{
    RenombrarGrupo(nombre, QString{});
}

// An id not in the table changes nothing.
void ListaPuestos::AsignarGrupo(int idPuesto, const QString &nombre)
{
    QMutexLocker bloqueo{&m_lock};
    if (TTareaCliente *entrada = findId(idPuesto))
        entrada->NombreGrupo = nombre;
}

void ListaPuestos::EncolarMensaje(const QString &texto, const QString &host, const QString &usuario)
{
    QMutexLocker bloqueo{&m_lock};
    // Exact case, unlike findHost, so the line goes only to the host that was named.
    TTareaCliente *entrada = findHostExact(host);
    if (!entrada) {
        qCWarning(lcAgentLink) << "Chat line for" << host << "not sent: the workstation is no longer in the table";
        return;
    }
    // Always to the user the conversation names, whether or not the last report lists them:
    // an answer never goes to someone else.
    entrada->encolarMensaje(usuario, texto);
}

void ListaPuestos::ApagarElegidos(const PuestosElegidos &elegidos, int modo)
{
    QMutexLocker bloqueo{&m_lock};
    for (const TSelPuestos &elegido : elegidos) {
        // Indice is a 0-based table position; positions outside the table are skipped.
        if (TTareaCliente *entrada = entryAt(elegido.Indice))
            entrada->orderShutDown(modo);
    }
}

void ListaPuestos::ApagarGrupo(const QString &nombreGrupo, int modo)
{
    QMutexLocker bloqueo{&m_lock};
    for (const auto &entrada : m_entries) {
        // An empty group name means every entry.
        if (nombreGrupo.isEmpty() || entrada->NombreGrupo == nombreGrupo)
            entrada->orderShutDown(modo);
    }
}

void ListaPuestos::CerrarSesionElegidos(const PuestosElegidos &elegidos, int fila)
{
    QMutexLocker bloqueo{&m_lock};
    for (const TSelPuestos &elegido : elegidos) {
        TTareaCliente *entrada = entryAt(elegido.Indice);
        // fila indexes the entry's Usuarios list; an entry with fewer users is skipped, for
        // example fila 2 with two users.
        if (entrada && fila >= 0 && fila < entrada->Usuarios.size())
            entrada->orderLogOff(entrada->Usuarios.at(fila));
    }
}

// On the main thread it repaints at once. From other threads it queues a weak pointer, so an entry
// released before delivery is skipped. The first request after a delivery is the only one that
// queues scheduleRepaints.
void ListaPuestos::requestRepaint(TTareaCliente &entrada)
{
    if (QThread::currentThread() == thread()) {
        repaintOnMainThread(entrada);
        return;
    }
    bool primero = false;
    {
        std::lock_guard bloqueo{m_pendingMutex};
        primero = m_pendingRepaints.empty();
        m_pendingRepaints.push_back(entrada.weak_from_this());
    }
    // Only the first request of a burst wakes the main thread; the rest join it until the
    // burst is handed over.
    if (primero)
        QMetaObject::invokeMethod(this, &ListaPuestos::scheduleRepaints, Qt::QueuedConnection);
}

void ListaPuestos::scheduleRepaints()
{
    // A timer already running is not restarted, so a steady stream of requests cannot keep putting
    // the delivery off.
    if (!m_repaintDelivery.isActive())
        m_repaintDelivery.start();
}

void ListaPuestos::repaintPending()
{
    // The queue is swapped out under the mutex and the signals are emitted outside it, so other
    // threads can queue while rows repaint. An entry asked for twice in one burst repaints twice.
    std::vector<std::weak_ptr<TTareaCliente>> pendientes;
    {
        std::lock_guard bloqueo{m_pendingMutex};
        pendientes.swap(m_pendingRepaints);
    }
    for (const auto &debil : pendientes) {
        if (const auto viva = debil.lock())
            repaintOnMainThread(*viva);
    }
}

void ListaPuestos::repaintOnMainThread(TTareaCliente &entrada)
{
    // A removed entry emits nothing, since its Fila no longer names a row of the table.
    if (!entrada.removed())
        Q_EMIT repintarFila(entrada.Fila);
}

quint64 ListaPuestos::pumpCycles() const
{
    return m_pumps->cycles();
}

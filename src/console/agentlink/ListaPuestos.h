#pragma once

#include "TSelPuestos.h"

#include <QMultiHash>
#include <QMutexLocker>
#include <QObject>
#include <QRecursiveMutex>
#include <QTimer>

#include <memory>
#include <mutex>
#include <vector>

class PumpScheduler;
class TTareaCliente;
class WorkstationStore;
struct WorkstationRow;

// The workstation table: one entry per workstation row, in order, guarded by one lock that
// the holding thread may take again. The routines take the lock themselves. Entries are
// reached only through a Locked view, which holds the lock while it lives: the pointers it
// hands out are valid, and the entries' fields may be read and written, until it goes.
//
// Everything is called on the main thread, except locked() and what the view offers,
// which the agent server's thread uses too.
class ListaPuestos : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIntervaloPing = 1000;   // ms, length of a pump cycle
    // Rows that the agent server asks to repaint are handed to the main thread in batches,
    // one at most this often (ms), so that thousands of agents do not wake it for each.
    static constexpr int kRepaintDelay = 10;

    // Rows come from the store and entries' states go back to it; it outlives the table.
    explicit ListaPuestos(WorkstationStore &store, QObject *parent = nullptr);
    ~ListaPuestos() override;

    // The table with its lock held. Keep it in a variable: a temporary view hands out no
    // entry, since the lock would be gone before the entry is used.
    class Locked
    {
    public:
        Locked(const Locked &) = delete;
        Locked &operator=(const Locked &) = delete;

        int count() const;
        int indexOf(const TTareaCliente *entrada) const;
        TTareaCliente *at(int posicion) const &;   // null when out of range
        TTareaCliente *at(int posicion) const && = delete;
        TTareaCliente *findHost(const QString &host) const &;   // upper-case comparison
        TTareaCliente *findHost(const QString &host) const && = delete;
        TTareaCliente *findHostExact(const QString &host) const &;   // exact comparison
        TTareaCliente *findHostExact(const QString &host) const && = delete;
        TTareaCliente *findId(int idPuesto) const &;
        TTareaCliente *findId(int idPuesto) const && = delete;
        // See ListaPuestos::requestRepaint.
        void requestRepaint(TTareaCliente &entrada) const;

    private:
        friend class ListaPuestos;
        explicit Locked(const ListaPuestos &lista) : m_lista{lista}, m_locker{&lista.m_lock} {}

        const ListaPuestos &m_lista;
        QMutexLocker<QRecursiveMutex> m_locker;
    };

    Locked locked() const { return Locked{*this}; }

    // Adds the entry of the first row whose host equals the name; nothing when there is
    // none. With iniciar the entry's pump starts at once.
    void AnadirPuesto(const QString &host, bool iniciar);
    // AnadirPuesto for the host of every row, in the store's order.
    void CargarPuestos(bool iniciar);
    // Stops the entry's pump (no command is built for it afterwards), releases it and
    // removes it. The other entries keep their Fila. Nothing when it is not in the table.
    void QuitarPuesto(TTareaCliente *entrada);
    // Writes the entry's connection flag and volume to its row, when it is in the table.
    void GuardarEstadoPuesto(TTareaCliente *entrada);
    void RenumerarPuestos();
    // By Host, comparing the characters' codes (upper case before lower case).
    void OrdenarPuestos(bool ascendente);
    // Starts every entry's pump, in table order.
    void IniciarBombas();

    // Length of a pump cycle; set before the pumps start.
    void setIntervaloPing(int ms);
    int intervaloPing() const;

    int count() const;

    // Group names kept in the entries, for the group commands.
    void RenombrarGrupo(const QString &anterior, const QString &nuevo);
    void BorrarGrupo(const QString &nombre);
    void AsignarGrupo(int idPuesto, const QString &nombre);   // empty: the tree's root

    // Commands set by the actions; the pumps build them in their next cycle and each waits
    // in its entry until a reply has carried it to the agent. EncolarMensaje queues the
    // line behind those already written, addressed to the given user.
    void EncolarMensaje(const QString &texto, const QString &host, const QString &usuario);
    void ApagarElegidos(const PuestosElegidos &elegidos, int modo);
    // Every entry of the group (NombreGrupo), connected or not; an empty name: every entry.
    void ApagarGrupo(const QString &nombreGrupo, int modo);
    void CerrarSesionElegidos(const PuestosElegidos &elegidos, int fila);

    quint64 pumpCycles() const;

Q_SIGNALS:
    // RepintarFila of the window, with the entry's grid row.
    void repintarFila(int fila);

private:
    // Repaints the entry's row on the main thread: at once when called there; from any
    // other thread (under the lock) within kRepaintDelay, together with the other rows
    // asked for meanwhile. A removed entry is never repainted.
    void requestRepaint(TTareaCliente &entrada);
    // Lookups; the lock is held by the caller.
    TTareaCliente *entryAt(int position) const;
    TTareaCliente *findHost(const QString &host) const;
    TTareaCliente *findHostExact(const QString &host) const;
    TTareaCliente *findId(int id) const;
    bool contains(const TTareaCliente *entry) const;

    static std::shared_ptr<TTareaCliente> entryFromRow(const WorkstationRow &row);
    void append(std::shared_ptr<TTareaCliente> entrada, bool iniciar);
    void repaintOnMainThread(TTareaCliente &entrada);
    void scheduleRepaints();
    void repaintPending();

    WorkstationStore &m_store;
    mutable QRecursiveMutex m_lock;
    std::vector<std::shared_ptr<TTareaCliente>> m_entries;
    QMultiHash<QString, TTareaCliente *> m_byHost;   // upper-cased Host
    std::unique_ptr<PumpScheduler> m_pumps;
    // Repaints asked for by other threads, handed over in one main-thread call per burst.
    std::mutex m_pendingMutex;
    std::vector<std::weak_ptr<TTareaCliente>> m_pendingRepaints;
    QTimer m_repaintDelivery{this};
};

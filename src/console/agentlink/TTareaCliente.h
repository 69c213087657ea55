#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

class PumpScheduler;

// A workstation entry: the live record of one `puestos` row and its command pump.
//
// Every field is guarded by the workstation table's lock (ListaPuestos::lock()): the main
// thread and the agent server's thread take it for every read and write, and the pump
// takes it too for each cycle, so a reply never carries a half-built command and an
// action's command is never lost half-way. `Fila` belongs to the main thread.
class TTareaCliente : public std::enable_shared_from_this<TTareaCliente>
{
public:
    // What the next pump cycle builds (EstadoComando). A value outside these, which an
    // older console's code may carry, leaves `Comando` as it is.
    enum class CommandState : quint8 { Ping = 0, Message = 1, ShutDown = 2, LogOff = 6 };
    static constexpr int kMaxFailures = 5;
    // Chat lines kept for the workstation timer between two deliveries. An agent that sends
    // more within one period (a flood, not a person typing) has the excess dropped and logged.
    static constexpr int kMaxIncoming = 256;
    static constexpr qsizetype kMaxIncomingChars = 1024 * 1024;

    // A line the supervisor wrote, waiting for its turn in a reply.
    struct OutgoingMessage
    {
        QString user;
        QString text;
    };

    TTareaCliente() = default;
    TTareaCliente(const TTareaCliente &) = delete;
    TTareaCliente &operator=(const TTareaCliente &) = delete;

    QString Host;
    qint32 IdPuesto{0};
    QString NombreGrupo;
    qint32 Volumen{0};
    bool SinConexion{true};
    qint32 Fallos{0};
    CommandState EstadoComando{CommandState::Ping};
    QString Comando;
    qint32 ModoApagado{0};
    QString UsuarioDestino;
    QString TextoMensaje;
    QString Etiqueta;
    QString Respuesta;
    QStringList Lineas;
    QStringList LineasAnteriores;
    QStringList Usuarios;
    bool Sesion{false};
    bool SesionPintada{false};
    // Chat lines received ("user" TAB "text"), in order, until the workstation timer hands
    // them to the conversation queue.
    QStringList Entrante;
    // Lines for the agent, in the order written. The first one stays queued until a reply
    // has carried it; the pump then builds the next one in its next cycle.
    std::deque<OutgoingMessage> MensajesSalientes;
    qint32 Fila{0};

    // One pump cycle: builds `Comando` from `EstadoComando` and counts a missed cycle.
    // Returns true when the workstation is (still) silent past the limit, so that its row
    // must be repainted. Called with the table lock held.
    bool runCycle();

    // Interprets `Respuesta` (session report or chat line). Returns true when the session
    // lines changed, so that the row must be repainted. Called with the table lock held.
    bool ProcesarRespuesta();
    // Stores a message's payload in `Respuesta` and interprets it, as ProcesarRespuesta.
    // Called with the table lock held.
    bool receiveReply(QString carga);

    // Queues a line for the user (table lock held). A pending shut-down or log-off is kept
    // and goes first; the line follows it.
    void encolarMensaje(const QString &usuario, const QString &texto);
    // The supervisor's orders (table lock held). An order stays in the entry, offered in
    // every reply, until a reply has carried it: a workstation that is not connected gets
    // it when its agent speaks again. A shut-down ends every session, so it replaces a
    // pending log-off and a log-off does not replace it; log-offs of several users of one
    // workstation are carried one after the other.
    void orderShutDown(int modo);
    void orderLogOff(const QString &usuario);
    // A reply has carried `Comando` to the agent (table lock held). Returns the written line
    // it carried for the first time, which then leaves the queue. A line or an order that
    // has been carried is not offered again: until the next cycle the entry answers "PING".
    std::optional<OutgoingMessage> takeSentMessage();
    // Takes the received chat lines out, with the number dropped since the last time.
    QStringList takeIncoming(int *descartadas = nullptr);

    bool pumpActive() const { return m_pump.active; }
    bool removed() const { return m_removed; }

    // The pump's bookkeeping, reachable only by the scheduler (only it can make the key).
    // `active` is written with both the table lock and the scheduler's lock held and read
    // under either; `nextCycle` belongs to the scheduler's lock.
    class PumpKey
    {
        friend class PumpScheduler;
        PumpKey() = default;
    };
    struct PumpState
    {
        bool active{false};
        std::chrono::steady_clock::time_point nextCycle{};
    };
    PumpState &pumpState(PumpKey) { return m_pump; }

    // Marks the entry removed from the table (main thread, table lock): nothing is built or
    // repainted for it any more. Only the table can make the key.
    class TableKey
    {
        friend class ListaPuestos;
        TableKey() = default;
    };
    void markRemoved(TableKey) { m_removed = true; }

private:
    PumpState m_pump;
    bool m_removed{false};
    // `Comando` carries the first of MensajesSalientes and no reply has carried it yet.
    bool m_messageOffered{false};
    // `Comando` carries this order (shut-down or log-off) and no reply has carried it yet.
    std::optional<CommandState> m_offeredOrder;
    // Log-offs ordered while another one waited, in order.
    std::deque<QString> m_pendingLogOffs;
    qsizetype m_incomingChars{0};
    int m_droppedIncoming{0};

    void addIncoming(QStringView linea);
    void orderCarried();
    CommandState stateAfterCommand() const
    {
        return MensajesSalientes.empty() ? CommandState::Ping : CommandState::Message;
    }
};

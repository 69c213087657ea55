#pragma once

#include "AgentConnection.h"
#include "AgentServer.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

class ListaPuestos;
class TTareaCliente;

// The console's side of the agent link over the workstation table: the server `SS`, the
// reading of agent messages and their replies, connection failures and the workstation
// timer `TimerPuestos`. Its call-outs to the window are signals, emitted on the main
// thread: ListaPuestos::repintarFila, mensajeRecibido and actualizarAccionesSupervision
// (mensajeEntregado comes from the agents' thread).
class AgentLink : public QObject, private AgentConnectionHandler
{
    Q_OBJECT

public:
    static constexpr quint16 kPuerto = 2235;
    static constexpr int kIntervaloTimerPuestos = 5000;   // ms

    explicit AgentLink(ListaPuestos &lista, QObject *parent = nullptr);
    ~AgentLink() override;

    // Switches the server on (port 0: any free port, see SS.serverPort()).
    bool activarServidor(const QHostAddress &direccion = QHostAddress::Any, quint16 puerto = kPuerto);

    // Host of the most recent message that matched an entry, on any connection.
    QString UltimoHost() const;

    // One agent message (the bytes of one read): finds the entry by host, records the
    // message and returns the reply, the entry's Comando + CR; empty when no entry matches.
    // Runs on whichever thread delivers the bytes, under the table lock.
    QByteArray SSClientRead(AgentConnection &connection, QByteArrayView bytes);

    // A failed connection. A failure that means the connection was torn down marks its
    // workstation not connected: the host of the last message matched on this connection,
    // or, before any, the name found for the peer's address (looked up without blocking).
    void connectionError(AgentConnection &connection, int error);
    static bool isConnectionAborted(int error);

    // Workstation timer: session-change repaints and chat-line delivery.
    void TimerPuestosTimer();

    AgentServer SS{*this};
    QTimer TimerPuestos;

Q_SIGNALS:
    // MensajeRecibido of the conversation queue.
    void mensajeRecibido(int idPuesto, const QString &host, const QString &usuario, const QString &texto);
    // A reply carried a line written to the user: emitted on the thread that delivers the
    // agents' bytes, so a receiver on the main thread gets it queued.
    void mensajeEntregado(int idPuesto, const QString &host, const QString &usuario, const QString &texto);
    // A session flag changed: the window runs ActualizarAccionesSupervision when the
    // supervision grid is visible.
    void actualizarAccionesSupervision();
    // The agent server stopped on an error it cannot recover from (logged already): no
    // agent is served any more. Emitted on the server's thread; receive it queued.
    void agentServerStopped(const QString &error);

private:
    QByteArray dataReceived(AgentConnection &connection, QByteArrayView bytes) override
    {
        return SSClientRead(connection, bytes);
    }
    void connectionFailed(AgentConnection &connection, int error) override
    {
        connectionError(connection, error);
    }
    void serverFailed(const QString &error) override { Q_EMIT agentServerStopped(error); }
    void markDisconnected(const QString &host);

    ListaPuestos &m_lista;
    QString m_ultimoHost;   // table lock
};

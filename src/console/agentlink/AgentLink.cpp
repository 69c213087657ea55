/*
 * Connects the agent server's reads to the workstation table. Each read is decoded, matched to an
 * entry by host, recorded on that entry and answered with the entry's command. Connections that
 * were torn down mark their workstation not connected. Every access to the table, and to
 * m_ultimoHost, happens under ListaPuestos::locked. The timer repaints rows whose session changed
 * and hands out queued chat lines as signals once the lock is released.
 */
#include "AgentLink.h"

#include "AgentLinkLog.h"
#include "AgentMessage.h"
#include "ListaPuestos.h"
#include "TTareaCliente.h"

#include "config/TextCodec.h"

#include <QHostInfo>
#include <QMutexLocker>

#include <cerrno>
#include <vector>

AgentLink::AgentLink(ListaPuestos &lista, QObject *parent)
    : QObject{parent}, m_lista{lista}
{
    // The timer is only configured here; nothing in this constructor starts it.
    TimerPuestos.setInterval(kIntervaloTimerPuestos);
    connect(&TimerPuestos, &QTimer::timeout, this, &AgentLink::TimerPuestosTimer);
}

AgentLink::~AgentLink()
{
    // No read may reach the table once the link is gone.
    SS.close();
}

bool AgentLink::activarServidor(const QHostAddress &direccion, quint16 puerto)
{
    return SS.listen(direccion, puerto);
}

QString AgentLink::UltimoHost() const
{
    // The lock is held because SSClientRead writes m_ultimoHost under it from the server's thread.
    const auto table = m_lista.locked();
    return m_ultimoHost;
}

QByteArray AgentLink::SSClientRead(AgentConnection &connection, QByteArrayView bytes)
{
    // The encoding is chosen per message and recorded on the connection, so the reply is written
    // in the encoding the agent used.
    const bool utf8 = TextCodec::isValidUtf8(bytes.data(), bytes.size());
    connection.windows1252 = !utf8;
    const QString texto = utf8 ? QString::fromUtf8(bytes)
                               : TextCodec::fromWindows1252(bytes.data(), bytes.size());
    AgentMessage mensaje = AgentMessage::split(texto);
    // A message without a host gets no reply and changes nothing.
    if (mensaje.host.isEmpty())
        return {};

    const auto table = m_lista.locked();
    TTareaCliente *entrada = table.findHost(mensaje.host);
    if (!entrada)
        return {};
    entrada->Etiqueta = std::move(mensaje.tag);
    // A workstation that was marked not connected is cleared and repainted on its first message.
    if (entrada->SinConexion) {
        entrada->SinConexion = false;
        table.requestRepaint(*entrada);
    }
    // The row is repainted only when receiveReply reports a change.
    if (entrada->receiveReply(std::move(mensaje.payload)))
        table.requestRepaint(*entrada);
    m_ultimoHost = mensaje.host;
    connection.host = std::move(mensaje.host);
    entrada->Fallos = 0;
    // The mensajeEntregado signal is emitted on the server's thread while the table is still
    // locked.
    QByteArray respuesta = AgentMessage::reply(entrada->Comando, connection.windows1252);
    if (const auto llevado = entrada->takeSentMessage())
        Q_EMIT mensajeEntregado(entrada->IdPuesto, entrada->Host, llevado->user, llevado->text);
    return respuesta;
}

bool AgentLink::isConnectionAborted(int error)
{
    // The connection was torn down rather than closed: reset, aborted, timed out or cut.
    switch (error) {
    case ECONNABORTED:
    case ECONNRESET:
    case ETIMEDOUT:
    case EPIPE:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
        return true;
    default:
        return false;
    }
}

void AgentLink::connectionError(AgentConnection &connection, int error)
{
    // Any other error is ignored, and the workstation keeps its state.
    if (!isConnectionAborted(error))
        return;
    if (!connection.host.isEmpty()) {
        markDisconnected(connection.host);
        return;
    }
    // The lookup runs on Qt's lookup threads; its answer comes back to the main thread.
    QMetaObject::invokeMethod(
        this,
        [this, direccion = connection.peerAddress()] {
            QHostInfo::lookupHost(direccion.toString(), this, [this](const QHostInfo &info) {
                if (info.error() == QHostInfo::NoError && !info.hostName().isEmpty())
                    markDisconnected(info.hostName());
            });
        },
        Qt::QueuedConnection);
}

void AgentLink::markDisconnected(const QString &host)
{
    const auto table = m_lista.locked();
    // An unknown host is ignored.
    if (TTareaCliente *entrada = table.findHost(host)) {
        entrada->SinConexion = true;
        table.requestRepaint(*entrada);
    }
}

void AgentLink::TimerPuestosTimer()
{
    struct Entrega
    {
        int idPuesto;
        QString host;
        QStringList lineas;
    };
    std::vector<Entrega> entregas;
    bool cambioSesion = false;
    {
        // Everything to hand out is collected under the lock, and the signals are emitted only
        // after it is released.
        const auto table = m_lista.locked();
        for (int i = 0; i < table.count(); ++i) {
            TTareaCliente &entrada = *table.at(i);
            // SesionPintada holds the session state last painted, so only rows whose session
            // changed are repainted.
            if (entrada.Sesion != entrada.SesionPintada) {
                table.requestRepaint(entrada);
                entrada.SesionPintada = entrada.Sesion;
                cambioSesion = true;
            }
            if (!entrada.Entrante.isEmpty()) {
                int descartadas = 0;
                // takeIncoming empties Entrante and counts the lines it dropped beyond the caps.
                entregas.push_back({entrada.IdPuesto, entrada.Host, entrada.takeIncoming(&descartadas)});
                if (descartadas > 0)
                    qCWarning(lcAgentLink).nospace()
                        << entrada.Host << ": " << descartadas << " chat lines dropped, more than "
                        << TTareaCliente::kMaxIncoming << " lines or " << TTareaCliente::kMaxIncomingChars
                        << " characters arrived within one delivery period";
            }
        }
    }
    // Handed over without the table lock, every line in the order it arrived.
    for (const Entrega &entrega : entregas) {
        for (const QString &linea : entrega.lineas)
            Q_EMIT mensajeRecibido(entrega.idPuesto, entrega.host, AgentMessage::beforeTab(linea).toString(),
                                 AgentMessage::afterTab(linea).toString());
    }
    // Emitted at most once per tick, however many rows changed.
    if (cambioSesion)
        Q_EMIT actualizarAccionesSupervision();
}

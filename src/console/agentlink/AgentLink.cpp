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
    const auto table = m_lista.locked();
    return m_ultimoHost;
}

QByteArray AgentLink::SSClientRead(AgentConnection &conexion, QByteArrayView bytes)
{
    const bool utf8 = TextCodec::isValidUtf8(bytes.data(), bytes.size());
    conexion.windows1252 = !utf8;
    const QString texto = utf8 ? QString::fromUtf8(bytes)
                               : TextCodec::fromWindows1252(bytes.data(), bytes.size());
    AgentMessage mensaje = AgentMessage::dividir(texto);
    if (mensaje.host.isEmpty())
        return {};

    const auto table = m_lista.locked();
    TTareaCliente *entrada = table.buscarHost(mensaje.host);
    if (!entrada)
        return {};
    entrada->Etiqueta = std::move(mensaje.etiqueta);
    if (entrada->SinConexion) {
        entrada->SinConexion = false;
        table.solicitarRepintado(*entrada);
    }
    if (entrada->recibirRespuesta(std::move(mensaje.carga)))
        table.solicitarRepintado(*entrada);
    m_ultimoHost = mensaje.host;
    conexion.host = std::move(mensaje.host);
    entrada->Fallos = 0;
    QByteArray respuesta = AgentMessage::respuesta(entrada->Comando, conexion.windows1252);
    if (const auto llevado = entrada->comandoEnviado())
        Q_EMIT mensajeEntregado(entrada->IdPuesto, entrada->Host, llevado->usuario, llevado->texto);
    return respuesta;
}

bool AgentLink::esConexionAbortada(int error)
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

void AgentLink::errorConexion(AgentConnection &conexion, int error)
{
    if (!esConexionAbortada(error))
        return;
    if (!conexion.host.isEmpty()) {
        markDisconnected(conexion.host);
        return;
    }
    // The lookup runs on Qt's lookup threads; its answer comes back to the main thread.
    QMetaObject::invokeMethod(
        this,
        [this, direccion = conexion.peerAddress()] {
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
    if (TTareaCliente *entrada = table.buscarHost(host)) {
        entrada->SinConexion = true;
        table.solicitarRepintado(*entrada);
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
        const auto table = m_lista.locked();
        for (int i = 0; i < table.count(); ++i) {
            TTareaCliente &entrada = *table.at(i);
            if (entrada.Sesion != entrada.SesionPintada) {
                table.solicitarRepintado(entrada);
                entrada.SesionPintada = entrada.Sesion;
                cambioSesion = true;
            }
            if (!entrada.Entrante.isEmpty()) {
                int descartadas = 0;
                entregas.push_back({entrada.IdPuesto, entrada.Host, entrada.tomarEntrantes(&descartadas)});
                if (descartadas > 0)
                    qCWarning(lcAgentLink).nospace()
                        << entrada.Host << ": " << descartadas << " chat lines dropped, more than "
                        << TTareaCliente::kMaxEntrantes << " lines or " << TTareaCliente::kMaxCaracteresEntrantes
                        << " characters arrived within one delivery period";
            }
        }
    }
    // Handed over without the table lock, every line in the order it arrived.
    for (const Entrega &entrega : entregas) {
        for (const QString &linea : entrega.lineas)
            Q_EMIT mensajeRecibido(entrega.idPuesto, entrega.host, AgentMessage::antesDeTab(linea).toString(),
                                 AgentMessage::despuesDeTab(linea).toString());
    }
    if (cambioSesion)
        emit actualizarAccionesSupervision();
}

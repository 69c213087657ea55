#include "TTareaCliente.h"

#include "AgentMessage.h"

#include <algorithm>
#include <limits>
#include <utility>

bool TTareaCliente::runCycle()
{
    switch (EstadoComando) {
    case CommandState::Ping:
        m_offeredOrder.reset();
        if (MensajesSalientes.empty()) {
            Comando = QStringLiteral("PING\t");
            m_messageOffered = false;
            break;
        }
        // A queued line never waits behind the resting state.
        EstadoComando = CommandState::Message;
        [[fallthrough]];
    case CommandState::Message:
        m_offeredOrder.reset();
        if (!MensajesSalientes.empty()) {
            // Offered until a reply carries it (takeSentMessage), then the next one.
            UsuarioDestino = MensajesSalientes.front().user;
            TextoMensaje = MensajesSalientes.front().text;
            m_messageOffered = true;
        } else {
            // Set without a queued line: the command's own fields, once.
            EstadoComando = CommandState::Ping;
            m_messageOffered = false;
        }
        Comando = QStringLiteral("MSG\t") + UsuarioDestino + u'\t' + TextoMensaje;
        break;
    case CommandState::ShutDown:
        // Offered cycle after cycle until a reply carries it (takeSentMessage).
        Comando = QStringLiteral("OFF\t") + QString::number(ModoApagado);
        m_messageOffered = false;
        m_offeredOrder = EstadoComando;
        break;
    case CommandState::LogOff:
        Comando = QStringLiteral("LOGOUT\t") + UsuarioDestino;
        m_messageOffered = false;
        m_offeredOrder = EstadoComando;
        break;
    default:
        break;
    }
    if (Fallos < std::numeric_limits<qint32>::max())
        ++Fallos;
    if (Fallos > kMaxFailures) {
        SinConexion = true;
        return true;
    }
    return false;
}

bool TTareaCliente::ProcesarRespuesta()
{
    if (AgentMessage::isChatLine(Respuesta)) {
        // Kept beside the others; a command waiting for the pump stays as it is.
        addIncoming(AgentMessage::afterTab(Respuesta));
        return false;
    }
    if (!AgentMessage::isSessionReport(Respuesta))
        return false;
    AgentMessage::Sessions sesiones = AgentMessage::readSessions(Respuesta);
    LineasAnteriores = std::move(Lineas);
    Lineas = std::move(sesiones.lines);
    Usuarios = std::move(sesiones.users);
    Sesion = !Usuarios.isEmpty();
    return LineasAnteriores != Lineas;
}

bool TTareaCliente::receiveReply(QString carga)
{
    // Most reports repeat the previous one word for word. `Lineas` and `Usuarios` already
    // hold what it says, so reading it again would only rebuild the same lists.
    if (AgentMessage::isSessionReport(carga) && carga == Respuesta) {
        LineasAnteriores = Lineas;
        return false;
    }
    Respuesta = std::move(carga);
    return ProcesarRespuesta();
}

void TTareaCliente::addIncoming(QStringView linea)
{
    if (Entrante.size() >= kMaxIncoming || m_incomingChars + linea.size() > kMaxIncomingChars) {
        if (m_droppedIncoming < std::numeric_limits<int>::max())
            ++m_droppedIncoming;
        return;
    }
    Entrante.append(linea.toString());
    m_incomingChars += linea.size();
}

QStringList TTareaCliente::takeIncoming(int *descartadas)
{
    if (descartadas)
        *descartadas = m_droppedIncoming;
    m_droppedIncoming = 0;
    m_incomingChars = 0;
    return std::exchange(Entrante, QStringList{});
}

void TTareaCliente::encolarMensaje(const QString &usuario, const QString &texto)
{
    MensajesSalientes.push_back({usuario, texto});
    if (EstadoComando == CommandState::Ping)
        EstadoComando = CommandState::Message;
}

void TTareaCliente::orderShutDown(int modo)
{
    ModoApagado = modo;
    if (EstadoComando == CommandState::ShutDown && m_offeredOrder)
        m_offeredOrder.reset();   // the new mode is built in the next cycle, not lost to a carry of the old one
    EstadoComando = CommandState::ShutDown;
    m_pendingLogOffs.clear();
}

void TTareaCliente::orderLogOff(const QString &usuario)
{
    if (EstadoComando == CommandState::ShutDown)
        return;
    if (EstadoComando == CommandState::LogOff) {
        if (usuario != UsuarioDestino
            && std::find(m_pendingLogOffs.cbegin(), m_pendingLogOffs.cend(), usuario) == m_pendingLogOffs.cend())
            m_pendingLogOffs.push_back(usuario);
        return;
    }
    UsuarioDestino = usuario;
    EstadoComando = CommandState::LogOff;
}

void TTareaCliente::orderCarried()
{
    const CommandState llevada = *std::exchange(m_offeredOrder, std::nullopt);
    if (EstadoComando != llevada)
        return;   // another order came meanwhile; it is built in the next cycle
    if (llevada == CommandState::LogOff && !m_pendingLogOffs.empty()) {
        UsuarioDestino = std::move(m_pendingLogOffs.front());
        m_pendingLogOffs.pop_front();
        return;
    }
    EstadoComando = stateAfterCommand();
}

std::optional<TTareaCliente::OutgoingMessage> TTareaCliente::takeSentMessage()
{
    if (m_offeredOrder) {
        orderCarried();
        Comando = QStringLiteral("PING\t");
        return std::nullopt;
    }
    if (!m_messageOffered)
        return std::nullopt;
    m_messageOffered = false;
    Comando = QStringLiteral("PING\t");
    OutgoingMessage llevado = std::move(MensajesSalientes.front());
    MensajesSalientes.pop_front();
    if (MensajesSalientes.empty() && EstadoComando == CommandState::Message)
        EstadoComando = CommandState::Ping;
    return llevado;
}

#include "TTareaCliente.h"

#include "AgentMessage.h"

#include <algorithm>
#include <limits>
#include <utility>

bool TTareaCliente::ejecutarCiclo()
{
    switch (EstadoComando) {
    case CommandState::Ping:
        m_ordenOfrecida.reset();
        if (MensajesSalientes.empty()) {
            Comando = QStringLiteral("PING\t");
            m_mensajeOfrecido = false;
            break;
        }
        // A queued line never waits behind the resting state.
        EstadoComando = CommandState::Message;
        [[fallthrough]];
    case CommandState::Message:
        m_ordenOfrecida.reset();
        if (!MensajesSalientes.empty()) {
            // Offered until a reply carries it (comandoEnviado), then the next one.
            UsuarioDestino = MensajesSalientes.front().usuario;
            TextoMensaje = MensajesSalientes.front().texto;
            m_mensajeOfrecido = true;
        } else {
            // Set without a queued line: the command's own fields, once.
            EstadoComando = CommandState::Ping;
            m_mensajeOfrecido = false;
        }
        Comando = QStringLiteral("MSG\t") + UsuarioDestino + u'\t' + TextoMensaje;
        break;
    case CommandState::ShutDown:
        // Offered cycle after cycle until a reply carries it (comandoEnviado).
        Comando = QStringLiteral("OFF\t") + QString::number(ModoApagado);
        m_mensajeOfrecido = false;
        m_ordenOfrecida = EstadoComando;
        break;
    case CommandState::LogOff:
        Comando = QStringLiteral("LOGOUT\t") + UsuarioDestino;
        m_mensajeOfrecido = false;
        m_ordenOfrecida = EstadoComando;
        break;
    default:
        break;
    }
    if (Fallos < std::numeric_limits<qint32>::max())
        ++Fallos;
    if (Fallos > kLimiteFallos) {
        SinConexion = true;
        return true;
    }
    return false;
}

bool TTareaCliente::ProcesarRespuesta()
{
    if (AgentMessage::esLineaChat(Respuesta)) {
        // Kept beside the others; a command waiting for the pump stays as it is.
        anadirEntrante(AgentMessage::despuesDeTab(Respuesta));
        return false;
    }
    if (!AgentMessage::esInformeSesiones(Respuesta))
        return false;
    AgentMessage::Sesiones sesiones = AgentMessage::leerSesiones(Respuesta);
    LineasAnteriores = std::move(Lineas);
    Lineas = std::move(sesiones.lineas);
    Usuarios = std::move(sesiones.usuarios);
    Sesion = !Usuarios.isEmpty();
    return LineasAnteriores != Lineas;
}

bool TTareaCliente::recibirRespuesta(QString carga)
{
    // Most reports repeat the previous one word for word. `Lineas` and `Usuarios` already
    // hold what it says, so reading it again would only rebuild the same lists.
    if (AgentMessage::esInformeSesiones(carga) && carga == Respuesta) {
        LineasAnteriores = Lineas;
        return false;
    }
    Respuesta = std::move(carga);
    return ProcesarRespuesta();
}

void TTareaCliente::anadirEntrante(QStringView linea)
{
    if (Entrante.size() >= kMaxEntrantes || m_caracteresEntrantes + linea.size() > kMaxCaracteresEntrantes) {
        if (m_entrantesDescartadas < std::numeric_limits<int>::max())
            ++m_entrantesDescartadas;
        return;
    }
    Entrante.append(linea.toString());
    m_caracteresEntrantes += linea.size();
}

QStringList TTareaCliente::tomarEntrantes(int *descartadas)
{
    if (descartadas)
        *descartadas = m_entrantesDescartadas;
    m_entrantesDescartadas = 0;
    m_caracteresEntrantes = 0;
    return std::exchange(Entrante, QStringList{});
}

void TTareaCliente::encolarMensaje(const QString &usuario, const QString &texto)
{
    MensajesSalientes.push_back({usuario, texto});
    if (EstadoComando == CommandState::Ping)
        EstadoComando = CommandState::Message;
}

void TTareaCliente::ordenarApagado(int modo)
{
    ModoApagado = modo;
    if (EstadoComando == CommandState::ShutDown && m_ordenOfrecida)
        m_ordenOfrecida.reset();   // the new mode is built in the next cycle, not lost to a carry of the old one
    EstadoComando = CommandState::ShutDown;
    m_cierresPendientes.clear();
}

void TTareaCliente::ordenarCierreSesion(const QString &usuario)
{
    if (EstadoComando == CommandState::ShutDown)
        return;
    if (EstadoComando == CommandState::LogOff) {
        if (usuario != UsuarioDestino
            && std::find(m_cierresPendientes.cbegin(), m_cierresPendientes.cend(), usuario) == m_cierresPendientes.cend())
            m_cierresPendientes.push_back(usuario);
        return;
    }
    UsuarioDestino = usuario;
    EstadoComando = CommandState::LogOff;
}

void TTareaCliente::ordenLlevada()
{
    const CommandState llevada = *std::exchange(m_ordenOfrecida, std::nullopt);
    if (EstadoComando != llevada)
        return;   // another order came meanwhile; it is built in the next cycle
    if (llevada == CommandState::LogOff && !m_cierresPendientes.empty()) {
        UsuarioDestino = std::move(m_cierresPendientes.front());
        m_cierresPendientes.pop_front();
        return;
    }
    EstadoComando = stateAfterCommand();
}

std::optional<TTareaCliente::MensajeSaliente> TTareaCliente::comandoEnviado()
{
    if (m_ordenOfrecida) {
        ordenLlevada();
        Comando = QStringLiteral("PING\t");
        return std::nullopt;
    }
    if (!m_mensajeOfrecido)
        return std::nullopt;
    m_mensajeOfrecido = false;
    Comando = QStringLiteral("PING\t");
    MensajeSaliente llevado = std::move(MensajesSalientes.front());
    MensajesSalientes.pop_front();
    if (MensajesSalientes.empty() && EstadoComando == CommandState::Message)
        EstadoComando = CommandState::Ping;
    return llevado;
}

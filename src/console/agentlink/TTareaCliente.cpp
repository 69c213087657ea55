#include "TTareaCliente.h"

#include "AgentMessage.h"

#include <limits>

bool TTareaCliente::ejecutarCiclo()
{
    switch (EstadoComando) {
    case kPing:
        Comando = QStringLiteral("PING\t");
        break;
    case kMensaje:
        Comando = QStringLiteral("MSG\t") + UsuarioDestino + u'\t' + TextoMensaje;
        EstadoComando = kPing;
        break;
    case kApagar:
        Comando = QStringLiteral("OFF\t") + QString::number(ModoApagado);
        EstadoComando = kPing;
        break;
    case kCerrarSesion:
        Comando = QStringLiteral("LOGOUT\t") + UsuarioDestino;
        EstadoComando = kPing;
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
        Entrante = AgentMessage::despuesDeTab(Respuesta).toString();
        EstadoComando = kPing;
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

// libFuzzer target: one agent read, as the agent link interprets it. Checks the
// invariants of the parsed message and of the entry it updates.
#include "agentlink/AgentMessage.h"
#include "agentlink/TTareaCliente.h"
#include "config/TextCodec.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString texto = TextCodec::decode(reinterpret_cast<const char *>(data), qsizetype(size));
    const AgentMessage mensaje = AgentMessage::dividir(texto);
    check(!mensaje.host.contains(AgentMessage::kTab));
    check(!mensaje.etiqueta.contains(AgentMessage::kTab));
    check(mensaje.host.size() + mensaje.etiqueta.size() + mensaje.carga.size() <= texto.size());

    TTareaCliente entrada;
    entrada.Lineas = QStringList{QStringLiteral("previa\tx\ty\tz")};
    entrada.Respuesta = mensaje.carga;
    entrada.EstadoComando = TTareaCliente::kApagar;
    const bool cambio = entrada.ProcesarRespuesta();
    check(entrada.Usuarios.size() <= entrada.Lineas.size());
    for (qsizetype i = 0; i < entrada.Usuarios.size(); ++i) {
        check(!entrada.Usuarios[i].isEmpty());
        check(entrada.Lineas[i].startsWith(entrada.Usuarios[i] + u'\t'));
    }
    for (const QString &linea : entrada.Lineas)
        check(!linea.isEmpty() && !linea.contains(AgentMessage::kCr));
    if (AgentMessage::esInformeSesiones(mensaje.carga)) {
        check(entrada.Sesion == !entrada.Usuarios.isEmpty());
        check(cambio == (entrada.Lineas != entrada.LineasAnteriores));
    }
    if (AgentMessage::esLineaChat(mensaje.carga))
        check(entrada.EstadoComando == TTareaCliente::kPing);

    // Replies built from agent text: a CR at the end, one byte per character in Windows-1252.
    const QByteArray cp1252 = AgentMessage::respuesta(entrada.Entrante, true);
    check(cp1252.size() == entrada.Entrante.size() + 1 && cp1252.endsWith('\r'));
    check(AgentMessage::respuesta(mensaje.etiqueta, false).endsWith('\r'));
    entrada.ejecutarCiclo();
    return 0;
}

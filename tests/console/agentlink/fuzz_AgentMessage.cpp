// libFuzzer target: a run of agent messages and console events on one workstation entry,
// through the entry point the agent link uses for every read (TTareaCliente::receiveReply,
// with its shortcut for a repeated session report), starting from whatever command state the
// input chooses.
//
// Input: byte 0 is the starting EstadoComando (any value), byte 1 the starting shut-down
// mode; then records, each an operation byte followed by what that operation reads:
//   0 message    two length bytes and that many bytes: host TAB label TAB payload
//   1 again      the last payload once more (a repeated report takes the shortcut)
//   2 cycle      one pump cycle
//   3 reply      a reply carried the pending command to the agent
//   4 write      the supervisor writes a line: one length byte each for user and text
//   5 action     an action sets EstadoComando to the next byte
//   6 deliver    the workstation timer takes the received chat lines
//
// Beside the real entry runs a reference entry that reads every payload afresh with
// ProcesarRespuesta; both must agree. The checks: session invariants, no received chat line
// lost, reordered or allowed to touch a pending command, and every line the supervisor wrote
// carried in order, one per reply, none dropped.
#include "agentlink/AgentMessage.h"
#include "agentlink/TTareaCliente.h"
#include "config/TextCodec.h"

#include <cstdint>
#include <cstdlib>
#include <deque>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

class Reader
{
public:
    Reader(const std::uint8_t *data, std::size_t size) : m_data{data}, m_size{size} {}
    bool atEnd() const { return m_pos >= m_size; }
    unsigned byte() { return m_pos < m_size ? m_data[m_pos++] : 0u; }
    QString text(std::size_t length)
    {
        length = std::min(length, m_size - std::min(m_pos, m_size));
        const auto *start = reinterpret_cast<const char *>(m_data + m_pos);
        m_pos += length;
        return TextCodec::decode(start, qsizetype(length));
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos{0};
};

void checkSessions(const TTareaCliente &e)
{
    check(e.Usuarios.size() <= e.Lineas.size());
    for (qsizetype i = 0; i < e.Usuarios.size(); ++i) {
        check(!e.Usuarios[i].isEmpty());
        check(e.Lineas[i].startsWith(e.Usuarios[i] + u'\t'));
    }
    for (const QString &linea : e.Lineas)
        check(!linea.isEmpty() && !linea.contains(AgentMessage::kCr));
}

QString mensajeDe(const TTareaCliente::OutgoingMessage &m)
{
    return QStringLiteral("MSG\t") + m.user + u'\t' + m.text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Reader in{data, size};
    TTareaCliente entrada;
    TTareaCliente referencia;
    entrada.EstadoComando = TTareaCliente::CommandState(in.byte());
    entrada.ModoApagado = qint32(in.byte());
    entrada.UsuarioDestino = QStringLiteral("previo");

    QString ultimaCarga;
    QStringList chatEsperado;                            // received lines not yet delivered
    std::deque<TTareaCliente::OutgoingMessage> escritas;   // written, not yet carried

    while (!in.atEnd()) {
        const unsigned operacion = in.byte() % 7;
        switch (operacion) {
        case 0:
        case 1: {
            QString carga = ultimaCarga;
            if (operacion == 0 || carga.isNull()) {
                const std::size_t largo = in.byte() << 8 | in.byte();
                const QString texto = in.text(largo);
                const AgentMessage mensaje = AgentMessage::split(texto);
                check(!mensaje.host.contains(AgentMessage::kTab));
                check(!mensaje.tag.contains(AgentMessage::kTab));
                check(mensaje.host.size() + mensaje.tag.size() + mensaje.payload.size() <= texto.size());
                carga = mensaje.payload;
            }
            ultimaCarga = carga;
            const auto estado = entrada.EstadoComando;
            const QString comando = entrada.Comando;
            const std::size_t salientes = entrada.MensajesSalientes.size();
            const bool cambio = entrada.receiveReply(carga);
            referencia.Respuesta = carga;
            check(cambio == referencia.ProcesarRespuesta());
            check(entrada.Respuesta == referencia.Respuesta);
            check(entrada.Lineas == referencia.Lineas);
            check(entrada.LineasAnteriores == referencia.LineasAnteriores);
            check(entrada.Usuarios == referencia.Usuarios);
            check(entrada.Sesion == referencia.Sesion);
            check(entrada.Entrante == referencia.Entrante);
            checkSessions(entrada);
            if (AgentMessage::isSessionReport(carga)) {
                check(entrada.Sesion == !entrada.Usuarios.isEmpty());
                check(cambio == (entrada.Lineas != entrada.LineasAnteriores));
            }
            if (AgentMessage::isChatLine(carga) && chatEsperado.size() < TTareaCliente::kMaxIncoming) {
                qsizetype caracteres = 0;
                for (const QString &linea : chatEsperado)
                    caracteres += linea.size();
                const QString linea = AgentMessage::afterTab(carga).toString();
                if (caracteres + linea.size() <= TTareaCliente::kMaxIncomingChars)
                    chatEsperado << linea;
            }
            check(entrada.Entrante == chatEsperado);
            // Whatever the message, the command waiting for the pump and the lines waiting
            // for a reply stay as they were.
            check(entrada.EstadoComando == estado && entrada.Comando == comando);
            check(entrada.MensajesSalientes.size() == salientes);
            break;
        }
        case 2: {
            const auto estado = entrada.EstadoComando;
            const QString anterior = entrada.Comando;
            const bool hayLineas = !entrada.MensajesSalientes.empty();
            entrada.runCycle();
            check(entrada.Fallos > 0);
            switch (estado) {
            case TTareaCliente::CommandState::Ping:
            case TTareaCliente::CommandState::Message:
                if (hayLineas) {
                    check(entrada.Comando == mensajeDe(entrada.MensajesSalientes.front()));
                    check(entrada.EstadoComando == TTareaCliente::CommandState::Message);
                } else if (estado == TTareaCliente::CommandState::Ping) {
                    check(entrada.Comando == QStringLiteral("PING\t"));
                    check(entrada.EstadoComando == TTareaCliente::CommandState::Ping);
                } else {
                    check(entrada.Comando.startsWith(u"MSG\t"));
                    check(entrada.EstadoComando == TTareaCliente::CommandState::Ping);
                }
                break;
            // An order stays pending until a reply carries it.
            case TTareaCliente::CommandState::ShutDown:
                check(entrada.Comando == QStringLiteral("OFF\t") + QString::number(entrada.ModoApagado));
                check(entrada.EstadoComando == estado);
                break;
            case TTareaCliente::CommandState::LogOff:
                check(entrada.Comando == QStringLiteral("LOGOUT\t") + entrada.UsuarioDestino);
                check(entrada.EstadoComando == estado);
                break;
            default:
                check(entrada.Comando == anterior && entrada.EstadoComando == estado);
                break;
            }
            break;
        }
        case 3: {
            const QString comando = entrada.Comando;
            const std::size_t antes = entrada.MensajesSalientes.size();
            // The bytes the agent receives: the command and CR, in either encoding.
            const QByteArray cp1252 = AgentMessage::reply(comando, true);
            check(cp1252.size() == comando.size() + 1 && cp1252.endsWith('\r'));
            check(AgentMessage::reply(comando, false).endsWith('\r'));
            const auto estadoAntes = entrada.EstadoComando;
            const auto llevado = entrada.takeSentMessage();
            const std::size_t despues = entrada.MensajesSalientes.size();
            // What a reply carried is not offered again; an order carried gives way to the
            // written lines or the resting state.
            check(entrada.Comando == comando || entrada.Comando == QStringLiteral("PING\t"));
            if (entrada.Comando != comando && !llevado && (estadoAntes == TTareaCliente::CommandState::ShutDown
                                                          || estadoAntes == TTareaCliente::CommandState::LogOff))
                check(entrada.EstadoComando == estadoAntes
                      || entrada.EstadoComando == (entrada.MensajesSalientes.empty() ? TTareaCliente::CommandState::Ping
                                                                                      : TTareaCliente::CommandState::Message));
            check(despues == antes || despues + 1 == antes);
            check(llevado.has_value() == (despues + 1 == antes));
            if (llevado) {
                // The oldest written line, and nothing else, reached the agent.
                check(!escritas.empty() && comando == mensajeDe(escritas.front()));
                check(llevado->user == escritas.front().user && llevado->text == escritas.front().text);
                escritas.pop_front();
            }
            break;
        }
        case 4: {
            const std::size_t largoUsuario = in.byte() % 16;
            const QString usuario = in.text(largoUsuario);
            const QString texto = in.text(in.byte());
            const auto estado = entrada.EstadoComando;
            entrada.encolarMensaje(usuario, texto);
            escritas.push_back({usuario, texto});
            check(entrada.EstadoComando == (estado == TTareaCliente::CommandState::Ping ? TTareaCliente::CommandState::Message : estado));
            break;
        }
        case 5:
            entrada.EstadoComando = TTareaCliente::CommandState(in.byte());
            break;
        case 6: {
            int descartadas = -1;
            const QStringList lineas = entrada.takeIncoming(&descartadas);
            referencia.takeIncoming();
            check(lineas == chatEsperado && descartadas >= 0);
            check(entrada.Entrante.isEmpty());
            chatEsperado.clear();
            break;
        }
        }
        // Nothing the supervisor wrote is dropped or reordered.
        check(entrada.MensajesSalientes.size() == escritas.size());
        for (std::size_t i = 0; i < escritas.size(); ++i) {
            check(entrada.MensajesSalientes[i].user == escritas[i].user);
            check(entrada.MensajesSalientes[i].text == escritas[i].text);
        }
        check(entrada.Entrante.size() <= TTareaCliente::kMaxIncoming);
    }
    return 0;
}

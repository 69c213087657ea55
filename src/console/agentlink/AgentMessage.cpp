#include "AgentMessage.h"

QStringView AgentMessage::antesDeTab(QStringView texto)
{
    const qsizetype tab = texto.indexOf(kTab);
    return tab < 0 ? QStringView{} : texto.first(tab);
}

QStringView AgentMessage::despuesDeTab(QStringView texto)
{
    const qsizetype tab = texto.indexOf(kTab);
    return tab < 0 ? texto : texto.sliced(tab + 1);
}

bool AgentMessage::estaEnBlanco(QStringView texto)
{
    for (const QChar ch : texto) {
        if (ch.unicode() > u' ')
            return false;
    }
    return true;
}

AgentMessage AgentMessage::dividir(QStringView texto)
{
    AgentMessage mensaje;
    if (estaEnBlanco(texto))
        return mensaje;
    mensaje.host = antesDeTab(texto).toString();
    const QStringView resto = despuesDeTab(texto);
    mensaje.etiqueta = antesDeTab(resto).toString();
    mensaje.carga = despuesDeTab(resto).toString();
    return mensaje;
}

AgentMessage::Sesiones AgentMessage::leerSesiones(QStringView carga)
{
    Sesiones sesiones;
    QStringView resto = despuesDeTab(carga);
    while (!estaEnBlanco(resto)) {
        const qsizetype cr = resto.indexOf(kCr);
        if (cr <= 0)
            break;   // no CR (unterminated line) or an empty line
        const QStringView linea = resto.first(cr);
        sesiones.lineas.append(linea.toString());
        const QStringView usuario = antesDeTab(linea);
        if (usuario.isEmpty())
            break;
        sesiones.usuarios.append(usuario.toString());
        resto = resto.sliced(cr + 1);
    }
    return sesiones;
}

QByteArray AgentMessage::aWindows1252(QStringView texto)
{
    // 0x80..0x9F of Windows-1252; the five undefined positions stand for themselves.
    static constexpr char16_t kAltos[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (const QChar ch : texto) {
        const char16_t u = ch.unicode();
        char byte = '?';
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            byte = char(u);
        } else {
            for (int i = 0; i < 32; ++i) {
                if (kAltos[i] == u) {
                    byte = char(0x80 + i);
                    break;
                }
            }
        }
        bytes.append(byte);
    }
    return bytes;
}

QByteArray AgentMessage::respuesta(const QString &comando, bool windows1252)
{
    QByteArray bytes = windows1252 ? aWindows1252(comando) : comando.toUtf8();
    bytes.append('\r');
    return bytes;
}

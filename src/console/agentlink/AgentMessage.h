#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

// The agent's message "host TAB label TAB payload" and the two payloads the console reads.
// Pure functions: whatever loop delivers the bytes, this is the one place that reads them.
struct AgentMessage
{
    static constexpr QChar kTab{u'\t'};
    static constexpr QChar kCr{u'\r'};

    QString host;
    QString etiqueta;
    QString carga;   // the payload: everything after the second TAB

    // Splits one read's text. A missing TAB leaves the part before it empty (so a message
    // without TAB has an empty host); text that is blank after trimming gives all empty.
    static AgentMessage dividir(QStringView texto);

    // Text before the first TAB (empty when there is none) and after it (all of it when
    // there is none).
    static QStringView antesDeTab(QStringView texto);
    static QStringView despuesDeTab(QStringView texto);
    // Empty after removing leading and trailing blanks and control characters.
    static bool estaEnBlanco(QStringView texto);

    static bool esInformeSesiones(QStringView carga) { return carga.startsWith(u"ACK\t"); }
    static bool esLineaChat(QStringView carga) { return carga.startsWith(u"MSG\t"); }

    // Session lines of a report "ACK" TAB line CR line CR ...: one line per CR-terminated
    // line; a line without a user (no TAB, or nothing before it) is kept and ends the
    // report; an empty line or an unterminated last line ends it unread.
    struct Sesiones
    {
        QStringList lineas;
        QStringList usuarios;
    };
    static Sesiones leerSesiones(QStringView carga);

    // Reply bytes for a command: the command followed by CR, in UTF-8, or in Windows-1252
    // for an agent that writes Windows-1252 (characters it cannot carry become '?').
    static QByteArray respuesta(const QString &comando, bool windows1252);
    static QByteArray aWindows1252(QStringView texto);
};

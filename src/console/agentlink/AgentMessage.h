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
    QString tag;
    QString payload;   // everything after the second TAB

    // Splits one read's text. A missing TAB leaves the part before it empty (so a message
    // without TAB has an empty host); text that is blank after trimming gives all empty.
    static AgentMessage split(QStringView text);

    // Text before the first TAB (empty when there is none) and after it (all of it when
    // there is none).
    static QStringView beforeTab(QStringView text);
    static QStringView afterTab(QStringView text);
    // Empty after removing leading and trailing blanks and control characters.
    static bool isBlank(QStringView text);

    static bool isSessionReport(QStringView payload) { return payload.startsWith(u"ACK\t"); }
    static bool isChatLine(QStringView payload) { return payload.startsWith(u"MSG\t"); }

    // Session lines of a report "ACK" TAB line CR line CR ...: one line per CR-terminated
    // line; a line without a user (no TAB, or nothing before it) is kept and ends the
    // report; an empty line or an unterminated last line ends it unread.
    struct Sessions
    {
        QStringList lines;
        QStringList users;
    };
    static Sessions readSessions(QStringView payload);

    // Reply bytes for a command: the command followed by CR, in UTF-8, or in Windows-1252
    // for an agent that writes Windows-1252 (characters it cannot carry become '?').
    static QByteArray reply(const QString &command, bool windows1252);
    static QByteArray toWindows1252(QStringView text);
};

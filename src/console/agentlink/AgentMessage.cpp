/*
 * Parses an agent's text and builds the bytes of a reply to it. split cuts one read into host, tag
 * and payload. isSessionReport and isChatLine pick the payload's kind, and readSessions turns a
 * report into per-session lines and users. reply encodes a command as UTF-8 or Windows-1252 and
 * ends it with CR. Nothing here keeps state: each function works only on the view it is given.
 */
#include "AgentMessage.h"

QStringView AgentMessage::beforeTab(QStringView text)
{
    const qsizetype tab = text.indexOf(kTab);
    return tab < 0 ? QStringView{} : text.first(tab);
}

QStringView AgentMessage::afterTab(QStringView text)
{
    const qsizetype tab = text.indexOf(kTab);
    return tab < 0 ? text : text.sliced(tab + 1);
}

// Any character at or below U+0020 counts as blank, so an empty view, "\r\n" or " \t" are all
// blank, while "\r x" is not.
bool AgentMessage::isBlank(QStringView text)
{
    for (const QChar ch : text) {
        if (ch.unicode() > u' ')
            return false;
    }
    return true;
}

// With no TAB at all, the host and the tag come out empty and the whole text becomes the payload,
// because afterTab returns its input unchanged.
AgentMessage AgentMessage::split(QStringView text)
{
    AgentMessage message;
    if (isBlank(text))
        return message;
    message.host = beforeTab(text).toString();
    const QStringView rest = afterTab(text);
    message.tag = beforeTab(rest).toString();
    message.payload = afterTab(rest).toString();
    return message;
}

// The first field (the "ACK") is skipped with afterTab. For "ACK\talice\tx\rbob\ty\r" the result
// is the lines "alice\tx" and "bob\ty" and the users "alice" and "bob". users can end up one
// shorter than lines when the last line read has no user.
AgentMessage::Sessions AgentMessage::readSessions(QStringView payload)
{
    Sessions sessions;
    QStringView rest = afterTab(payload);
    while (!isBlank(rest)) {
        const qsizetype cr = rest.indexOf(kCr);
        if (cr <= 0)
            break;   // no CR (unterminated line) or an empty line
        // The line is appended before its user is checked, so a line without a user still appears
        // in lines.
        const QStringView line = rest.first(cr);
        sessions.lines.append(line.toString());
        const QStringView user = beforeTab(line);
        if (user.isEmpty())
            break;
        sessions.users.append(user.toString());
        rest = rest.sliced(cr + 1);
    }
    return sessions;
}

// The input is taken one UTF-16 unit at a time, so a character outside the BMP becomes two '?'
// bytes.
QByteArray AgentMessage::toWindows1252(QStringView text)
{
    // 0x80..0x9F of Windows-1252; the five undefined positions stand for themselves.
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        char byte = '?';
        // Below 0x80 and from 0xA0 to 0xFF, the code point is also the byte, for example U+00E9
        // gives 0xE9.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            byte = char(u);
        } else {
            // A linear search over the 32 table slots; a match at slot i gives byte 0x80 + i, and
            // anything else keeps '?'.
            for (int i = 0; i < 32; ++i) {
                if (kHigh[i] == u) {
                    byte = char(0x80 + i);
                    break;
                }
            }
        }
        bytes.append(byte);
    }
    return bytes;
}

QByteArray AgentMessage::reply(const QString &command, bool windows1252)
{
    QByteArray bytes = windows1252 ? toWindows1252(command) : command.toUtf8();
    // The CR is what ends the command for the agent, the same terminator readSessions expects in
    // reports.
    bytes.append('\r');
    return bytes;
}

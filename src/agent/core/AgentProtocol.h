#pragma once

#include "SessionInfo.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The agent's messages "host TAB label TAB payload", in the encoding the console reads:
// UTF-8, or Windows-1252 for a console that expects it.
//
// A message goes out in one write and the console treats each read as one whole message,
// so a message is kept below kMaxMessage bytes, which a single TCP segment carries on an
// ordinary Ethernet path: long titles and paths are shortened rather than split.
class AgentProtocol
{
public:
    static constexpr qsizetype kMaxMessage = 1400;
    static constexpr qsizetype kMaxField = 255;

    AgentProtocol(QString host, QString label, bool windows1252);

    // "ACK" TAB and one line user TAB application TAB path TAB title CR per session.
    QByteArray sessionReport(const std::vector<SessionLine> &lines) const;
    // "MSG" TAB user TAB text.
    QByteArray chatLine(const QString &user, const QString &text) const;

    QByteArray encode(const QString &text) const;
    // Reply bytes (without CR) as text: valid UTF-8 is UTF-8, anything else Windows-1252.
    static QString decode(const QByteArray &bytes);
    // TAB, CR, LF and other control characters become blanks: a field can never break the
    // message apart.
    static QString clean(const QString &field, qsizetype maxLength = kMaxField);

private:
    QByteArray withHead(const QString &payload) const;

    QString m_head;
    bool m_windows1252;
};

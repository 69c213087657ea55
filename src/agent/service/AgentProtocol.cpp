#include "AgentProtocol.h"

#include "agentlink/AgentMessage.h"
#include "config/TextCodec.h"

AgentProtocol::AgentProtocol(QString host, QString label, bool windows1252)
    : m_head{clean(host) + u'\t' + clean(label) + u'\t'}, m_windows1252{windows1252}
{
}

QString AgentProtocol::clean(const QString &field, qsizetype maxLength)
{
    QString text = field.left(maxLength);
    for (QChar &ch : text) {
        if (ch.unicode() < u' ' || ch.unicode() == 0x7F)
            ch = u' ';
    }
    return text;
}

QByteArray AgentProtocol::encode(const QString &text) const
{
    return m_windows1252 ? AgentMessage::toWindows1252(text) : text.toUtf8();
}

QString AgentProtocol::decode(const QByteArray &bytes)
{
    return TextCodec::decode(bytes);
}

QByteArray AgentProtocol::withHead(const QString &payload) const
{
    return encode(m_head + payload);
}

QByteArray AgentProtocol::sessionReport(const std::vector<SessionLine> &lines) const
{
    // Shorter and shorter fields until the report fits in one segment.
    for (qsizetype limit = kMaxField; ; limit /= 2) {
        QString payload = QStringLiteral("ACK\t");
        for (const SessionLine &line : lines) {
            const QString user = clean(line.user, kMaxField);
            if (user.isEmpty())
                continue;   // a line without a user would end the console's reading
            payload += user + u'\t' + clean(line.application, limit) + u'\t' + clean(line.path, limit)
                       + u'\t' + clean(line.title, limit) + u'\r';
        }
        QByteArray bytes = withHead(payload);
        if (bytes.size() <= kMaxMessage || limit <= 8)
            return bytes;
    }
}

QByteArray AgentProtocol::chatLine(const QString &user, const QString &text) const
{
    const QString payload = QStringLiteral("MSG\t") + clean(user) + u'\t';
    QString body = clean(text, kMaxMessage);
    QByteArray bytes = withHead(payload + body);
    while (bytes.size() > kMaxMessage && !body.isEmpty()) {
        body.chop(std::max<qsizetype>(1, (bytes.size() - kMaxMessage) / 4));
        bytes = withHead(payload + body);
    }
    return bytes;
}

#include "ReplyReader.h"

#include "AgentLog.h"

QList<QByteArray> ReplyReader::feed(const QByteArray &bytes)
{
    QList<QByteArray> replies;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype cr = bytes.indexOf('\r', from);
        const qsizetype end = cr < 0 ? bytes.size() : cr;
        if (!m_skipping) {
            if (m_partial.size() + (end - from) > kMaxReply) {
                m_skipping = true;
                m_partial.clear();
                ++m_oversized;
                qCWarning(lcAgent) << "reply longer than" << kMaxReply << "bytes dropped";
            } else {
                m_partial.append(bytes.constData() + from, end - from);
            }
        }
        if (cr < 0)
            break;
        if (!m_skipping) {
            replies.append(m_partial);
            m_partial.clear();
        }
        m_skipping = false;
        from = cr + 1;
    }
    return replies;
}

void ReplyReader::reset()
{
    m_partial.clear();
    m_skipping = false;
}

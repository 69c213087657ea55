#include "HelperLine.h"

#include "AgentProtocol.h"

namespace HelperLine {

QByteArray encode(const QStringList &fields)
{
    QString text;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += u'\t';
        text += AgentProtocol::clean(fields.at(i), kMaxLine / 4);
    }
    QByteArray bytes = text.toUtf8();
    bytes.append('\n');
    return bytes;
}

QStringList decode(const QByteArray &line)
{
    return QString::fromUtf8(line).split(u'\t');
}

QList<QByteArray> split(QByteArray &buffer, bool *overflow)
{
    QList<QByteArray> lines;
    qsizetype from = 0;
    for (qsizetype lf = buffer.indexOf('\n'); lf >= 0; lf = buffer.indexOf('\n', from)) {
        lines.append(buffer.mid(from, lf - from));
        from = lf + 1;
    }
    buffer.remove(0, from);
    *overflow = buffer.size() > kMaxLine;
    return lines;
}

} // namespace HelperLine

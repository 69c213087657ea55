#include "ChatOutbox.h"

#include "AgentLog.h"
#include "AgentProtocol.h"

#include <QFile>
#include <QSaveFile>

ChatOutbox::ChatOutbox(QString path)
    : m_path{std::move(path)}
{
    load();
}

void ChatOutbox::enqueue(const QString &user, const QString &text)
{
    const QString clean = AgentProtocol::clean(text, 64 * kMaxText);
    if (clean.trimmed().isEmpty())
        return;
    for (qsizetype from = 0; from < clean.size(); ) {
        qsizetype n = std::min(kMaxText, clean.size() - from);
        if (n > 0 && from + n < clean.size() && clean.at(from + n - 1).isHighSurrogate())
            --n;   // a character is never cut in half
        if (m_lines.size() >= kMaxLines) {
            qCWarning(lcAgent) << "chat outbox full: line of" << user << "refused";
            return;
        }
        m_lines.push_back({AgentProtocol::clean(user), clean.mid(from, n)});
        from += n;
    }
    save();
}

void ChatOutbox::popFront()
{
    if (m_lines.empty())
        return;
    m_lines.pop_front();
    save();
}

void ChatOutbox::load()
{
    if (m_path.isEmpty())
        return;
    QFile file{m_path};
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        QString text = line;
        if (text.endsWith(u'\n'))
            text.chop(1);
        const qsizetype tab = text.indexOf(u'\t');
        if (tab <= 0)
            continue;
        m_lines.push_back({text.first(tab), text.sliced(tab + 1)});
    }
}

void ChatOutbox::save() const
{
    if (m_path.isEmpty())
        return;
    QSaveFile file{m_path};
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcAgent) << "cannot keep the chat outbox in" << m_path << file.errorString();
        return;
    }
    for (const Line &line : m_lines)
        file.write((line.user + u'\t' + line.text + u'\n').toUtf8());
    if (!file.commit())
        qCWarning(lcAgent) << "cannot keep the chat outbox in" << m_path << file.errorString();
}

#include "RecordingExecutor.h"

#include "AgentLog.h"

RecordingExecutor::RecordingExecutor(const QString &path)
    : m_file{path}
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        qCWarning(lcAgent) << "cannot record commands in" << path << m_file.errorString();
}

void RecordingExecutor::record(const QString &line)
{
    const QByteArray bytes = (line + u'\n').toUtf8();
    if (m_file.write(bytes) != bytes.size() || !m_file.flush())
        qCWarning(lcAgent).noquote() << "cannot record" << line << "in" << m_file.fileName() << m_file.errorString();
}

void RecordingExecutor::notify(const QStringList &ttys, const QString &text)
{
    record(QStringLiteral("NOTICE\t") + ttys.join(u',') + u'\t' + text);
}

bool RecordingExecutor::shutDown(int mode)
{
    record(QStringLiteral("OFF\t") + QString::number(mode));
    return mode == 0 || mode == 1;
}

bool RecordingExecutor::logOut(const QString &user)
{
    record(QStringLiteral("LOGOUT\t") + user);
    return true;
}

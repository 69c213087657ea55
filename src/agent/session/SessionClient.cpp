#include "SessionClient.h"

#include "HelperLine.h"
#include "SessionLog.h"

#include <QCoreApplication>
#include <QRandomGenerator>

SessionClient::SessionClient(QString socketPath, QObject *parent)
    : QObject{parent},
      m_path{std::move(socketPath)},
      m_instance{QString::number(QCoreApplication::applicationPid()) + u'-'
                 + QString::number(QRandomGenerator::global()->generate(), 16)}
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &SessionClient::connectToService);
    connect(&m_socket, &QLocalSocket::connected, this, &SessionClient::connected);
    connect(&m_socket, &QLocalSocket::disconnected, this, &SessionClient::lost);
    connect(&m_socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) { lost(); });
    connect(&m_socket, &QLocalSocket::readyRead, this, &SessionClient::read);
}

SessionClient::~SessionClient()
{
    // The socket, destroyed after the timer, must not call back into a half-destroyed client.
    m_socket.disconnect(this);
}

void SessionClient::start()
{
    connectToService();
}

void SessionClient::connectToService()
{
    if (m_socket.state() != QLocalSocket::UnconnectedState)
        m_socket.abort();
    m_socket.connectToServer(m_path);
}

void SessionClient::connected()
{
    qCInfo(lcSession) << "connected to the agent service";
    m_retryMs = kFirstRetryMs;
    m_buffer.clear();
    if (!m_window.isEmpty())
        write(m_window);
    for (const Pending &line : m_pending)
        write({QStringLiteral("CHAT"), m_instance, QString::number(line.sequence), line.text});
}

void SessionClient::lost()
{
    if (m_retry.isActive())
        return;
    m_retry.start(m_retryMs);
    m_retryMs = std::min(m_retryMs * 2, kMaxRetryMs);
    if (m_socket.state() != QLocalSocket::UnconnectedState)
        m_socket.abort();
}

void SessionClient::write(const QStringList &fields)
{
    if (!isConnected())
        return;
    std::vector<std::string> line;
    line.reserve(std::size_t(fields.size()));
    for (const QString &field : fields)
        line.push_back(field.toStdString());
    m_socket.write(QByteArray::fromStdString(HelperLine::encode(line)));
}

void SessionClient::reportWindow(const QString &application, const QString &path, const QString &title)
{
    m_window = {QStringLiteral("WINDOW"), application, path, title};
    write(m_window);
}

void SessionClient::sendChat(const QString &text)
{
    const qint64 sequence = m_nextSequence++;
    m_pending.push_back({sequence, text});
    write({QStringLiteral("CHAT"), m_instance, QString::number(sequence), text});
}

void SessionClient::read()
{
    m_buffer += m_socket.readAll().toStdString();
    bool overflow = false;
    const std::vector<std::string> lines = HelperLine::split(m_buffer, &overflow);
    for (const std::string &line : lines) {
        QStringList fields;
        for (const std::string &field : HelperLine::decode(line))
            fields.append(QString::fromStdString(field));
        const QString &kind = fields.first();
        if (kind == u"MSG" && fields.size() >= 2) {
            Q_EMIT supervisorLine(fields.mid(1).join(u' '));
        } else if (kind == u"NOTICE" && fields.size() >= 2) {
            Q_EMIT notice(fields.mid(1).join(u' '));
        } else if (kind == u"CHATACK" && fields.size() >= 3 && fields.at(1) == m_instance) {
            const qint64 sequence = fields.at(2).toLongLong();
            while (!m_pending.empty() && m_pending.front().sequence <= sequence)
                m_pending.pop_front();
        }
    }
    if (overflow) {
        qCWarning(lcSession) << "overlong line from the agent service";
        m_buffer.clear();
        m_socket.abort();
    }
}

#include "SessionInstance.h"

#include "SessionLog.h"

#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

SessionInstance::SessionInstance(QObject *parent)
    : QObject{parent}
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            socket->deleteLater();
            Q_EMIT showRequested();
        }
    });
}

QString SessionInstance::serverName()
{
    // Per user and display, in the user's runtime folder.
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    display.replace(u'/', u'_');
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/palvorin-agent-session-")
           + QString::number(::getuid()) + display;
}

bool SessionInstance::askRunning()
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(1000))
        return false;
    socket.disconnectFromServer();
    return true;
}

bool SessionInstance::listen()
{
    QLocalServer::removeServer(serverName());
    if (!m_server.listen(serverName())) {
        qCWarning(lcSession) << "no single-instance socket:" << m_server.errorString();
        return false;
    }
    return true;
}

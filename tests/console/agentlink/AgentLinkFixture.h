/*
 * Wraps a QTcpSocket in blocking calls for tests that talk to an agent on loopback; each wait is
 * capped at 10 seconds, and a failed QVERIFY records the failure and returns from the helper only,
 * not from the calling test.
 */
#pragma once

#include <QByteArray>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <sys/socket.h>

// A blocking agent connection on loopback.
class AgenteDePrueba
{
public:
    explicit AgenteDePrueba(quint16 puerto)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), puerto);
        QVERIFY(m_socket.waitForConnected(10000));
    }

    void enviar(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        QVERIFY(m_socket.waitForBytesWritten(10000));
    }

    // The next CR-terminated reply (empty after a generous timeout).
    QByteArray respuesta()
    {
        QByteArray bytes;
        while (!bytes.endsWith('\r')) {
            if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(10000))
                break;
            // Reading one byte at a time stops exactly at the CR, leaving any following reply
            // buffered for the next call.
            bytes += m_socket.read(1);
        }
        return bytes;
    }

    QByteArray pedir(const QByteArray &mensaje)
    {
        enviar(mensaje);
        return respuesta();
    }

    bool hayDatos() { return m_socket.bytesAvailable() > 0 || m_socket.waitForReadyRead(0); }

    // Tears the connection down with a reset rather than an orderly close.
    void reiniciar()
    {
        // Linger on with a zero timeout makes the close send a reset.
        const linger inmediato{1, 0};
        ::setsockopt(int(m_socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &inmediato, sizeof inmediato);
        m_socket.abort();
    }

    void cerrar()
    {
        m_socket.disconnectFromHost();
        // disconnectFromHost may finish at once, so waiting only happens while still connected.
        if (m_socket.state() != QAbstractSocket::UnconnectedState)
            m_socket.waitForDisconnected(10000);
    }

private:
    QTcpSocket m_socket;
};

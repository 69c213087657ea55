#pragma once

#include "db/DbConnection.h"
#include "db/TDatos.h"

#include <QByteArray>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/socket.h>

// A console data module over a fresh SQLite database with the console's schema.
class DatosDePrueba
{
public:
    DatosDePrueba()
    {
        ConnectionParams params;
        params.backend = DbBackend::SQLite;
        params.databaseFile = m_dir.filePath(QStringLiteral("puestos.db"));
        datos.ADOConnection.setParams(params);
        for (const QString &sentencia : datos.ADOConnection.dialect().schemaStatements())
            datos.ADOConnection.execute(sentencia);
    }

    int grupo(const QString &nombre)
    {
        datos.ADOConnection.execute(QStringLiteral("INSERT INTO grupos (Nombre) VALUES (:n)"),
                                    {{QStringLiteral("n"), nombre}});
        return ultimoId(QStringLiteral("grupos"), QStringLiteral("ID"));
    }

    int puesto(const QString &host, int grupo = 0, int volumen = 0)
    {
        datos.ADOConnection.execute(
            QStringLiteral("INSERT INTO puestos (host, grupo, volumen) VALUES (:h, :g, :v)"),
            {{QStringLiteral("h"), host}, {QStringLiteral("g"), grupo}, {QStringLiteral("v"), volumen}});
        return ultimoId(QStringLiteral("puestos"), QStringLiteral("id"));
    }

    // Binds the tables (after the rows are in).
    TDatos &abrir()
    {
        datos.openTables();
        return datos;
    }

    QVariant valor(const QString &sql)
    {
        DbQuery consulta{datos.ADOConnection};
        consulta.setSql(sql);
        consulta.open();
        return consulta.eof() ? QVariant{} : consulta.value(consulta.columnNames().first());
    }

    TDatos datos{TDatos::Program::Console};

private:
    int ultimoId(const QString &tabla, const QString &clave)
    {
        return valor(QStringLiteral("SELECT MAX(%1) FROM %2").arg(clave, tabla)).toInt();
    }

    QTemporaryDir m_dir;
};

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
        const linger inmediato{1, 0};
        ::setsockopt(int(m_socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &inmediato, sizeof inmediato);
        m_socket.abort();
    }

    void cerrar()
    {
        m_socket.disconnectFromHost();
        if (m_socket.state() != QAbstractSocket::UnconnectedState)
            m_socket.waitForDisconnected(10000);
    }

private:
    QTcpSocket m_socket;
};

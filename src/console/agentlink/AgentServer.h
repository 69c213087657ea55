#pragma once

#include "AgentConnection.h"

#include <QHostAddress>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

// The agents' TCP server (the window's `SS`). Its sockets are polled by an epoll loop on
// a thread of its own, so that its cost does not grow with the number of idle agents;
// each read is handed to the handler on that thread, which answers it.
//
// A read keeps at most kMaxLectura bytes: what an agent sends beyond that in one burst
// is dropped. Replies that the socket cannot take at once wait, up to kMaxPendiente.
class AgentServer
{
public:
    static constexpr qsizetype kMaxLectura = 64 * 1024;
    static constexpr qsizetype kMaxPendiente = 64 * 1024;
    // Reads of 16 KiB beyond the kept bytes dropped at once; more waits for the next turn.
    static constexpr int kLecturasDescartadas = 64;

    explicit AgentServer(AgentConnectionHandler &handler);
    ~AgentServer();
    AgentServer(const AgentServer &) = delete;
    AgentServer &operator=(const AgentServer &) = delete;

    // Starts listening and polling. QHostAddress::Any listens on IPv6 and IPv4.
    bool listen(const QHostAddress &address, quint16 port);
    void close();   // closes the listening socket and every connection
    bool isListening() const { return m_escucha >= 0; }
    quint16 serverPort() const { return m_puerto; }
    QString errorString() const { return m_error; }

    quint64 mensajes() const { return m_mensajes.load(std::memory_order_relaxed); }
    int conexiones() const { return m_conexiones.load(std::memory_order_relaxed); }

private:
    void run();
    void aceptar();
    void leer(AgentConnection &conexion);
    void enviar(AgentConnection &conexion, const QByteArray &bytes);
    void vaciarPendiente(AgentConnection &conexion);
    void fallo(AgentConnection &conexion, int error);
    void cerrar(AgentConnection &conexion);
    bool vigilar(int descriptor, quint32 eventos, bool nuevo);

    AgentConnectionHandler &m_handler;
    int m_escucha{-1};
    int m_epoll{-1};
    int m_despertador{-1};
    quint16 m_puerto{0};
    QString m_error;
    std::thread m_hilo;
    std::atomic<bool> m_parar{false};
    std::atomic<quint64> m_mensajes{0};
    std::atomic<int> m_conexiones{0};

    // Loop-thread state.
    std::vector<std::unique_ptr<AgentConnection>> m_porDescriptor;
    std::unique_ptr<char[]> m_lectura;
    bool m_escuchaEnPausa{false};
    std::chrono::steady_clock::time_point m_reanudarEscucha{};
};

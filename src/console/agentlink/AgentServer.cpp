#include "AgentServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kEventosPorEspera = 256;
// When the process runs out of descriptors, accepting pauses this long.
constexpr std::chrono::milliseconds kPausaSinDescriptores{100};

QHostAddress direccionDe(const sockaddr_storage &direccion)
{
    return QHostAddress{reinterpret_cast<const sockaddr *>(&direccion)};
}

} // namespace

AgentServer::AgentServer(AgentConnectionHandler &handler)
    : m_handler{handler}
{
}

AgentServer::~AgentServer()
{
    close();
}

bool AgentServer::listen(const QHostAddress &address, quint16 port)
{
    close();
    m_error.clear();
    const bool cualquiera = address == QHostAddress::Any;
    const bool v6 = cualquiera || address.protocol() == QAbstractSocket::IPv6Protocol
                    || address == QHostAddress::AnyIPv6;
    int escucha = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    bool soloV4 = false;
    if (escucha < 0 && cualquiera) {
        escucha = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        soloV4 = true;
    }
    if (escucha < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const int uno = 1;
    ::setsockopt(escucha, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
    sockaddr_storage direccion{};
    socklen_t largo = 0;
    if (v6 && !soloV4) {
        const int cero = 0;
        if (cualquiera)
            ::setsockopt(escucha, IPPROTO_IPV6, IPV6_V6ONLY, &cero, sizeof cero);
        auto *d6 = reinterpret_cast<sockaddr_in6 *>(&direccion);
        d6->sin6_family = AF_INET6;
        d6->sin6_port = htons(port);
        if (cualquiera) {
            d6->sin6_addr = in6addr_any;
        } else {
            const Q_IPV6ADDR ip = address.toIPv6Address();
            std::memcpy(&d6->sin6_addr, ip.c, 16);
        }
        largo = sizeof(sockaddr_in6);
    } else {
        auto *d4 = reinterpret_cast<sockaddr_in *>(&direccion);
        d4->sin_family = AF_INET;
        d4->sin_port = htons(port);
        d4->sin_addr.s_addr = cualquiera || address == QHostAddress::AnyIPv4
                                  ? htonl(INADDR_ANY)
                                  : htonl(address.toIPv4Address());
        largo = sizeof(sockaddr_in);
    }
    if (::bind(escucha, reinterpret_cast<sockaddr *>(&direccion), largo) != 0
        || ::listen(escucha, SOMAXCONN) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(escucha);
        return false;
    }
    largo = sizeof direccion;
    ::getsockname(escucha, reinterpret_cast<sockaddr *>(&direccion), &largo);
    m_puerto = direccion.ss_family == AF_INET6
                   ? ntohs(reinterpret_cast<sockaddr_in6 *>(&direccion)->sin6_port)
                   : ntohs(reinterpret_cast<sockaddr_in *>(&direccion)->sin_port);

    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_despertador = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_escucha = escucha;
    if (m_epoll < 0 || m_despertador < 0 || !vigilar(m_escucha, EPOLLIN, true)
        || !vigilar(m_despertador, EPOLLIN, true)) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        close();
        return false;
    }
    m_lectura = std::make_unique<char[]>(std::size_t(kMaxLectura));
    m_parar = false;
    m_hilo = std::thread{[this] { run(); }};
    ::pthread_setname_np(m_hilo.native_handle(), "palvorin-agents");
    return true;
}

void AgentServer::close()
{
    if (m_hilo.joinable()) {
        m_parar = true;
        const quint64 uno = 1;
        [[maybe_unused]] const ssize_t escrito = ::write(m_despertador, &uno, sizeof uno);
        m_hilo.join();
    }
    for (auto &conexion : m_porDescriptor) {
        if (conexion)
            ::close(conexion->descriptor());
    }
    m_porDescriptor.clear();
    m_conexiones = 0;
    for (int *fd : {&m_escucha, &m_despertador, &m_epoll}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    m_escuchaEnPausa = false;
}

bool AgentServer::vigilar(int descriptor, quint32 eventos, bool nuevo)
{
    epoll_event evento{};
    evento.events = eventos;
    evento.data.fd = descriptor;
    return ::epoll_ctl(m_epoll, nuevo ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, descriptor, &evento) == 0;
}

void AgentServer::run()
{
    epoll_event eventos[kEventosPorEspera];
    while (!m_parar) {
        int espera = -1;
        if (m_escuchaEnPausa) {
            const auto falta = m_reanudarEscucha - std::chrono::steady_clock::now();
            if (falta <= falta.zero()) {
                m_escuchaEnPausa = false;
                vigilar(m_escucha, EPOLLIN, true);
            } else {
                espera = int(std::chrono::ceil<std::chrono::milliseconds>(falta).count());
            }
        }
        const int n = ::epoll_wait(m_epoll, eventos, kEventosPorEspera, espera);
        if (n < 0 && errno != EINTR)
            break;
        for (int i = 0; i < n && !m_parar; ++i) {
            const int fd = eventos[i].data.fd;
            const quint32 que = eventos[i].events;
            if (fd == m_despertador)
                continue;
            if (fd == m_escucha) {
                aceptar();
                continue;
            }
            if (fd < 0 || std::size_t(fd) >= m_porDescriptor.size() || !m_porDescriptor[std::size_t(fd)])
                continue;
            AgentConnection &conexion = *m_porDescriptor[std::size_t(fd)];
            if (que & EPOLLIN) {
                leer(conexion);
            } else if (que & (EPOLLERR | EPOLLHUP)) {
                int error = 0;
                socklen_t largo = sizeof error;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &largo);
                if (error != 0)
                    fallo(conexion, error);
                else
                    cerrar(conexion);
                continue;
            }
            if ((que & EPOLLOUT) && std::size_t(fd) < m_porDescriptor.size() && m_porDescriptor[std::size_t(fd)])
                vaciarPendiente(*m_porDescriptor[std::size_t(fd)]);
        }
    }
}

void AgentServer::aceptar()
{
    for (;;) {
        sockaddr_storage direccion{};
        socklen_t largo = sizeof direccion;
        const int fd = ::accept4(m_escucha, reinterpret_cast<sockaddr *>(&direccion), &largo,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Leave the pending connections queued until descriptors are free again.
                ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, m_escucha, nullptr);
                m_escuchaEnPausa = true;
                m_reanudarEscucha = std::chrono::steady_clock::now() + kPausaSinDescriptores;
            }
            return;   // EAGAIN, or an aborted handshake: nothing more to accept now
        }
        if (std::size_t(fd) >= m_porDescriptor.size())
            m_porDescriptor.resize(std::size_t(fd) + 1);
        m_porDescriptor[std::size_t(fd)] = std::make_unique<AgentConnection>(fd, direccionDe(direccion));
        if (!vigilar(fd, EPOLLIN, true)) {
            m_porDescriptor[std::size_t(fd)].reset();
            ::close(fd);
            continue;
        }
        ++m_conexiones;
    }
}

void AgentServer::leer(AgentConnection &conexion)
{
    const int fd = conexion.descriptor();
    const ssize_t leido = ::recv(fd, m_lectura.get(), std::size_t(kMaxLectura), 0);
    if (leido == 0) {
        cerrar(conexion);   // closed by the agent: nothing changes at once
        return;
    }
    if (leido < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            fallo(conexion, errno);
        return;
    }
    if (leido == kMaxLectura) {
        // A flood: keep the first block, drop what follows it now.
        char descarte[16 * 1024];
        for (int i = 0; i < kLecturasDescartadas; ++i) {
            if (::recv(fd, descarte, sizeof descarte, MSG_DONTWAIT) < qsizetype(sizeof descarte))
                break;
        }
    }
    m_mensajes.fetch_add(1, std::memory_order_relaxed);
    const QByteArray respuesta = m_handler.datosRecibidos(conexion, QByteArrayView{m_lectura.get(), leido});
    if (!respuesta.isEmpty())
        enviar(conexion, respuesta);
}

void AgentServer::enviar(AgentConnection &conexion, const QByteArray &bytes)
{
    if (conexion.m_pendiente) {
        if (conexion.m_pendiente->size() + bytes.size() <= kMaxPendiente)
            conexion.m_pendiente->append(bytes);
        return;   // an agent that reads nothing loses replies, not memory
    }
    const ssize_t enviado = ::send(conexion.descriptor(), bytes.constData(), std::size_t(bytes.size()),
                                   MSG_NOSIGNAL | MSG_DONTWAIT);
    if (enviado == bytes.size())
        return;
    if (enviado < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        fallo(conexion, errno);
        return;
    }
    conexion.m_pendiente = std::make_unique<QByteArray>(bytes.sliced(std::max<ssize_t>(enviado, 0)));
    vigilar(conexion.descriptor(), EPOLLIN | EPOLLOUT, false);
}

void AgentServer::vaciarPendiente(AgentConnection &conexion)
{
    if (!conexion.m_pendiente)
        return;
    QByteArray &pendiente = *conexion.m_pendiente;
    const ssize_t enviado = ::send(conexion.descriptor(), pendiente.constData(), std::size_t(pendiente.size()),
                                   MSG_NOSIGNAL | MSG_DONTWAIT);
    if (enviado < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            fallo(conexion, errno);
        return;
    }
    pendiente.remove(0, enviado);
    if (pendiente.isEmpty()) {
        conexion.m_pendiente.reset();
        vigilar(conexion.descriptor(), EPOLLIN, false);
    }
}

void AgentServer::fallo(AgentConnection &conexion, int error)
{
    m_handler.conexionFallida(conexion, error);
    cerrar(conexion);
}

void AgentServer::cerrar(AgentConnection &conexion)
{
    const int fd = conexion.descriptor();
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    m_porDescriptor[std::size_t(fd)].reset();
    --m_conexiones;
}

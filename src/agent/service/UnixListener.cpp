#include "UnixListener.h"

#include "AgentLog.h"
#include "StreamSocket.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

UnixListener::UnixListener(QObject *parent)
    : QObject{parent}
{
}

UnixListener::~UnixListener()
{
    close();
}

void UnixListener::close()
{
    m_notifier.reset();
    for (const int fd : m_pending)
        ::close(fd);
    m_pending.clear();
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_path.constData());
    }
    m_fd = -1;
}

bool UnixListener::listen(const QString &path)
{
    close();
    m_path = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (m_path.isEmpty() || size_t(m_path.size()) >= sizeof address.sun_path) {
        m_error = QStringLiteral("%1: not a usable socket path").arg(path);
        return false;
    }
    std::memcpy(address.sun_path, m_path.constData(), size_t(m_path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::unlink(m_path.constData());   // a socket file the last run left
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::chmod(m_path.constData(), 0666) != 0 || ::listen(fd, kBacklog) != 0) {
        m_error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &UnixListener::acceptAll);
    return true;
}

void UnixListener::acceptAll()
{
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            m_pending.push_back(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EMFILE || errno == ENFILE) {
            // The connection stays in the backlog, and would wake the loop at once again.
            qCWarning(lcAgent) << "session helper not accepted:" << std::strerror(errno) << "; trying again in a second";
            m_notifier->setEnabled(false);
            QTimer::singleShot(kRetryMs, this, [this] {
                if (m_notifier)
                    m_notifier->setEnabled(true);
            });
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            qCWarning(lcAgent) << "session helper not accepted:" << std::strerror(errno);
        }
        break;
    }
    if (!m_pending.empty())
        Q_EMIT newConnection();
}

StreamSocket *UnixListener::nextPendingConnection()
{
    if (m_pending.empty())
        return nullptr;
    auto *socket = new StreamSocket{this};
    socket->adopt(m_pending.front());
    m_pending.pop_front();
    return socket;
}

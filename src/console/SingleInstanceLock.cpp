/*
 * Holds a non-blocking exclusive flock on a per-user file through m_fd until the object is
 * destroyed, when closing the descriptor releases the lock.
 */
#include "SingleInstanceLock.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString SingleInstanceLock::defaultPath()
{
    QString carpeta = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime folder the user id goes into the name, so users sharing the temporary
    // folder lock different files.
    if (carpeta.isEmpty())
        return QDir::temp().filePath(QStringLiteral("Palvorix-%1.lock").arg(::getuid()));
    return QDir(carpeta).filePath(QStringLiteral("Palvorix.lock"));
}

SingleInstanceLock::SingleInstanceLock(QString path) : m_path{std::move(path)} {}

SingleInstanceLock::~SingleInstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SingleInstanceLock::tryLock()
{
    if (m_fd >= 0)
        return true;
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

/*
 * Reads a log file through its descriptor with pread into one growing buffer and hands out lines
 * that point into that buffer. open records the inode and device and starts at offset 0. fill
 * drops the bytes already handed out and reads the next block after what is buffered. nextLine and
 * takeUnfinished advance m_start and the line count. A LogLine's data stays valid only until the
 * next fill or seek.
 */
#include "LogFileReader.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

LogFileReader::~LogFileReader()
{
    close();
}

bool LogFileReader::open(const QString &path)
{
    // Reopening drops the previous descriptor; m_path takes the new path even when the open then
    // fails.
    close();
    m_path = path;
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat info{};
    if (::fstat(m_fd, &info) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        close();
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        m_error = QStringLiteral("is a folder");
        close();
        return false;
    }
    m_inode = qint64(info.st_ino);
    m_device = qint64(info.st_dev);
    seek(0, 0);
    return true;
}

void LogFileReader::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// fstat works on the open descriptor, so after a rename this is the size of the file being read,
// not of a new file at the path.
qint64 LogFileReader::size() const
{
    struct stat info{};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0)
        return -1;
    return qint64(info.st_size);
}

QByteArray LogFileReader::headHex() const
{
    char head[ImportPosition::headBytes];
    const ssize_t got = m_fd >= 0 ? ::pread(m_fd, head, sizeof head, 0) : -1;
    return got > 0 ? QByteArray(head, qsizetype(got)).toHex() : QByteArray();
}

void LogFileReader::seek(qint64 offset, qint64 line)
{
    m_buffer.clear();
    m_bufferOffset = offset;
    m_start = 0;
    m_scanned = 0;
    m_line = line;
}

bool LogFileReader::fill()
{
    if (m_fd < 0)
        return false;
    // Drop what was handed out; keep the unfinished rest at the front.
    if (m_start > 0) {
        m_buffer.remove(0, m_start);
        m_bufferOffset += m_start;
        m_start = 0;
    }
    const qsizetype kept = m_buffer.size();
    m_buffer.resize(kept + blockSize);
    ssize_t got;
    do {
        // Reads at an absolute offset and retries when a signal interrupts the read; the
        // descriptor's own position is not used.
        got = ::pread(m_fd, m_buffer.data() + kept, std::size_t(blockSize), m_bufferOffset + kept);
    } while (got < 0 && errno == EINTR);
    // A read error and the end of the file both leave the buffer as it was and return false.
    m_buffer.resize(kept + (got > 0 ? qsizetype(got) : 0));
    return got > 0;
}

bool LogFileReader::nextLine(LogLine &line)
{
    const char *base = m_buffer.constData();
    const qsizetype from = m_start + m_scanned;
    // The search starts past m_scanned, so bytes already found free of newlines before a fill are
    // not searched again.
    const void *found = std::memchr(base + from, '\n', std::size_t(m_buffer.size() - from));
    if (!found) {
        m_scanned = m_buffer.size() - m_start;
        return false;
    }
    const qsizetype newline = static_cast<const char *>(found) - base;
    // Example: "ab\r\n" at buffer offset 0 gives size 2 after the '\r' is dropped, offset 0 and
    // end 4.
    qsizetype size = newline - m_start;
    if (size > 0 && base[newline - 1] == '\r')
        --size;
    line.data = base + m_start;
    line.size = size;
    line.number = ++m_line;
    line.offset = m_bufferOffset + m_start;
    line.end = m_bufferOffset + newline + 1;
    m_start = newline + 1;
    m_scanned = 0;
    return true;
}

bool LogFileReader::takeUnfinished(LogLine &line)
{
    if (m_start >= m_buffer.size())
        return false;
    line.data = m_buffer.constData() + m_start;
    line.size = m_buffer.size() - m_start;
    line.number = ++m_line;
    line.offset = m_bufferOffset + m_start;
    line.end = m_bufferOffset + m_buffer.size();
    m_start = m_buffer.size();
    m_scanned = 0;
    return true;
}

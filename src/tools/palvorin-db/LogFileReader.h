#pragma once

#include "ImportTypes.h"

#include <QByteArray>
#include <QString>

// Reads a log file line by line from a position, in large blocks. Only complete lines (ended
// by '\n') come out of nextLine(); an unfinished last line stays in the buffer until its end
// is written, or is taken as it is by takeUnfinished() when the file will not grow again
// (rotated away). Owns its descriptor.
class LogFileReader
{
public:
    LogFileReader() = default;
    ~LogFileReader();
    LogFileReader(const LogFileReader &) = delete;
    LogFileReader &operator=(const LogFileReader &) = delete;

    // Opens path; false with errorString() when it cannot be read.
    bool open(const QString &path);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    const QString &path() const { return m_path; }
    QString errorString() const { return m_error; }

    qint64 inode() const { return m_inode; }
    qint64 device() const { return m_device; }
    qint64 size() const;                       // the file's size now
    QByteArray headHex() const;                // its first bytes, hex (ImportPosition::head)

    // Continues from offset, which begins line number line + 1.
    void seek(qint64 offset, qint64 line);
    // Reads more of the file into the buffer; false when nothing more is there now.
    bool fill();
    // The next complete line, or false when the buffer holds none.
    bool nextLine(LogLine &line);
    // The bytes after the last complete line as one more line (the file is finished).
    bool takeUnfinished(LogLine &line);

    qint64 offset() const { return m_bufferOffset + m_start; }  // after the last line taken
    qint64 lineNumber() const { return m_line; }
    qint64 unfinishedBytes() const { return m_buffer.size() - m_start; }

private:
    static constexpr qsizetype blockSize = 1 << 20;

    QString m_path;
    QString m_error;
    int m_fd{-1};
    qint64 m_inode{0};
    qint64 m_device{0};
    QByteArray m_buffer;
    qint64 m_bufferOffset{0};    // file offset of m_buffer[0]
    qsizetype m_start{0};        // first byte not yet handed out
    qsizetype m_scanned{0};      // bytes from m_start already known to hold no '\n'
    qint64 m_line{0};
};

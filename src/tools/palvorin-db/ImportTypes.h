#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

// One complete line of a log, without its line end, and where it lies in the file.
struct LogLine
{
    const char *data{nullptr};
    qsizetype size{0};
    qint64 number{0};      // 1 for the first line of the file
    qint64 offset{0};      // of its first byte
    qint64 end{0};         // just past its line end (where the next line begins)
};

// Where an import stands in a log: enough to resume exactly and to notice that the file at
// the path is no longer the one read (rotation: another inode; truncation: shorter, or its
// first bytes changed). Kept in the database with the rows, in one transaction.
struct ImportPosition
{
    static constexpr int headBytes = 64;

    QByteArray source;     // "squid:/var/log/squid/access.log"
    qint64 inode{0};
    qint64 device{0};
    qint64 offset{0};      // the next line to read begins here
    qint64 line{0};        // lines before offset
    QByteArray head;       // the first bytes of the file (up to headBytes), hex
    QByteArray pending;    // the handler's own state (print jobs already counted)
};

// Counts of one import run, and the first few bad lines for the report.
struct ImportStats
{
    static constexpr int badLinesKept = 20;

    qint64 lines{0};
    qint64 rows{0};
    qint64 skipped{0};     // lines that are no activity (proxy housekeeping)
    qint64 bad{0};
    std::vector<QString> badLines;   // "line N: reason"

    void addBad(qint64 line, const QString &reason)
    {
        ++bad;
        if (badLines.size() < std::size_t(badLinesKept))
            badLines.push_back(QStringLiteral("line %1: %2").arg(line).arg(reason));
    }
};

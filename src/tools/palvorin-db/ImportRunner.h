#pragma once

#include "ImportTypes.h"
#include "LogFileReader.h"

#include <QElapsedTimer>
#include <QString>

#include <csignal>
#include <optional>

class ImportSink;
class LineHandler;

// Reads a log into the database: from where the last run stopped, in batches (by lines and
// by time) that each commit their rows together with the new position, so that a run stopped at any point and
// run again neither loses nor repeats a row. Finds the file replaced (another inode: rotated)
// or cut (shorter than the position, or other first bytes) and starts it from the top; a
// log rotated while no import ran is finished first from its rotated name (LOGFILE.1 or
// LOGFILE.0) when it is still there. With follow it keeps reading as the log grows, through
// its rotations, until stop is set.
class ImportRunner
{
public:
    struct Options
    {
        QString path;
        bool follow{false};
        int pollMs{1000};
        qint64 batchLines{1000000};
        int batchMs{3000};          // a batch is committed after this long at the latest
        int refreshSeconds{60};
    };

    ImportRunner(ImportSink &sink, LineHandler &handler, const Options &options);

    // Runs to the end of the file (or, following, until stop). Throws on database errors
    // and on a log that cannot be read.
    ImportStats run(const volatile std::sig_atomic_t &stop);

private:
    static constexpr qint64 maxLineBytes = 1 << 20;

    void resume(LogFileReader &reader, const std::optional<ImportPosition> &saved);
    bool matches(const LogFileReader &reader, const ImportPosition &position) const;
    // Reads all that is there now. finished: the file will not grow again.
    void pump(LogFileReader &reader, bool finished, const volatile std::sig_atomic_t &stop);
    void handle(const LogLine &line);
    void commit(const LogFileReader &reader);
    bool replaced(const LogFileReader &reader) const;
    // A message for the operator on stderr (rotation, truncation, an unfinished last line).
    static void note(const QString &text);

    ImportSink &m_sink;
    LineHandler &m_handler;
    Options m_options;
    QByteArray m_source;
    ImportStats m_stats;
    void beginBatch();

    bool m_inBatch{false};
    QElapsedTimer m_batchClock;
    qint64 m_batchLines{0};
    qint64 m_savedOffset{-1};
    qint64 m_savedInode{-1};
};

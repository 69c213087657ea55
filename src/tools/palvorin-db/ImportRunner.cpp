/*
 * Reads a log line by line through a LogFileReader, hands each line to a LineHandler that writes
 * rows into an ImportSink, and groups the rows into transactions. Each transaction ends by saving
 * a position in the same commit as its rows: inode, device, offset, line number, head and the
 * handler's pending state. run() prepares the sink, then resumes from the saved position, either
 * directly, through a rotated .1 or .0 file, or from the top. In follow mode it then polls the
 * file, finishing the old file and switching to the new one after a rotation, and rereading from
 * the top after a cut in place.
 */
#include "ImportRunner.h"
#include "CommandLine.h"
#include "ImportSink.h"
#include "LineHandler.h"
#include "ToolError.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstring>
#include <ctime>
#include <memory>
#include <sys/stat.h>

namespace {
// The stop flag is checked every 50 ms while waiting. After a rotation, the old file is read for
// up to five polls while the new one is missing or empty. 4095 is used as a mask, so (lines &
// 4095) == 0 holds at 4096, 8192 and so on, and the clock is not read for every line.
constexpr int stopCheckMs = 50;
constexpr int rotationGracePolls = 5;
constexpr qint64 clockCheckLines = 4095;   // look at the batch's age every 4096 lines
}

ImportRunner::ImportRunner(ImportSink &sink, LineHandler &handler, const Options &options)
    : m_sink{sink}, m_handler{handler}, m_options{options}
{
    // Built from the handler kind and the absolute path, so the same log reached through a
    // relative path finds the same saved position.
    m_source = handler.kind() + ':' + QFile::encodeName(QFileInfo(options.path).absoluteFilePath());
}

void ImportRunner::note(const QString &text)
{
    CommandLine::warning(text);
}

// A position fits only the same file (same inode and device), at least as long as the saved
// offset, whose headHex still begins with the saved head. The head test catches a file rewritten
// in place to the same length or longer.
bool ImportRunner::matches(const LogFileReader &reader, const ImportPosition &position) const
{
    if (reader.inode() != position.inode || reader.device() != position.device)
        return false;
    if (reader.size() < position.offset)
        return false;
    return reader.headHex().startsWith(position.head);
}

// Without a saved position, reading starts at the top. On the same file but not matching, it also
// starts at the top, and the handler's pending state is dropped. For a different file, .1 is tried
// before .0, and the first match is read to its end and committed before the new file is read from
// its top.
void ImportRunner::resume(LogFileReader &reader, const std::optional<ImportPosition> &saved)
{
    if (!saved)
        return;
    if (matches(reader, *saved)) {
        reader.seek(saved->offset, saved->line);
        m_handler.restore(saved->pending, saved->offset);
        return;
    }
    if (reader.inode() == saved->inode && reader.device() == saved->device) {
        note(QStringLiteral("%1 is shorter than at the last run or begins differently (cut in place): "
                            "read from the top")
                 .arg(m_options.path));
        return;
    }
    // This flag is never set, so a signal cannot cut short the rest of the rotated file.
    const volatile std::sig_atomic_t never = 0;
    for (const QString &suffix : {QStringLiteral(".1"), QStringLiteral(".0")}) {
        LogFileReader old;
        if (!old.open(m_options.path + suffix) || !matches(old, *saved))
            continue;
        note(QStringLiteral("%1 was rotated since the last run: read the rest of %2 from line %3 first")
                 .arg(m_options.path, old.path())
                 .arg(saved->line + 1));
        old.seek(saved->offset, saved->line);
        m_handler.restore(saved->pending, saved->offset);
        pump(old, true, never);
        return;
    }
    note(QStringLiteral("%1 was replaced since the last run and the rest of the old log (after line %2) "
                        "is not beside it as %1.1 or %1.0: read the new one from the top")
             .arg(m_options.path)
             .arg(saved->line));
}

// Does nothing if a batch is already open. The batch clock starts with the first line, not at the
// last commit.
void ImportRunner::beginBatch()
{
    if (m_inBatch)
        return;
    m_sink.begin();
    m_inBatch = true;
    m_batchClock.start();
}

void ImportRunner::handle(const LogLine &line)
{
    beginBatch();
    ++m_stats.lines;
    QString reason;
    // No database keeps a NUL inside a text (PostgreSQL refuses the whole statement).
    const LineHandler::Result result = std::memchr(line.data, 0, std::size_t(line.size))
                                           ? (reason = QStringLiteral("a NUL byte in the line"), LineHandler::Result::Bad)
                                           : m_handler.handle(line, m_sink, reason);
    switch (result) {
    case LineHandler::Result::Skipped:
        ++m_stats.skipped;
        break;
    case LineHandler::Result::Bad:
        // In follow mode, bad lines are also printed as they come, up to the kept limit, because
        // the final report appears only when the service stops.
        m_stats.addBad(line.number, reason);
        if (m_options.follow && m_stats.bad <= ImportStats::badLinesKept)
            note(m_stats.badLines.back());
        break;
    case LineHandler::Result::Row:
    case LineHandler::Result::Held:
        break;
    }
    // Every line counts toward the batch size, including held, skipped and bad ones.
    ++m_batchLines;
}

// The saved position is the reader's current place, unless the handler holds lines, for example a
// print job still open. In that case it is the start of those lines, so a rerun reads them again
// along with the saved pending state.
void ImportRunner::commit(const LogFileReader &reader)
{
    LineHandler::Start start{reader.offset(), reader.lineNumber()};
    if (const auto held = m_handler.heldFrom())
        start = *held;
    // Skips the write when no batch is open and the offset and inode are unchanged, so a quiet log
    // costs no writes. Otherwise a transaction is opened just to store the position, for example
    // after a seek to 0.
    if (!m_inBatch && start.offset == m_savedOffset && reader.inode() == m_savedInode)
        return;
    beginBatch();
    ImportPosition position;
    position.source = m_source;
    position.inode = reader.inode();
    position.device = reader.device();
    position.offset = start.offset;
    position.line = start.line;
    position.head = reader.headHex();
    position.pending = m_handler.pendingState(start.offset);
    m_sink.savePosition(position);
    m_sink.commit();
    m_inBatch = false;
    m_batchLines = 0;
    m_savedOffset = start.offset;
    m_savedInode = reader.inode();
    m_stats.rows = m_sink.rowsAdded();
}

void ImportRunner::pump(LogFileReader &reader, bool finished, const volatile std::sig_atomic_t &stop)
{
    LogLine line;
    for (;;) {
        while (reader.nextLine(line)) {
            handle(line);
            // Commits when the batch reaches batchLines or, checked only on every 4096th line,
            // when the batch is older than batchMs.
            if (m_batchLines >= m_options.batchLines
                || ((m_batchLines & clockCheckLines) == 0 && m_batchClock.elapsed() >= m_options.batchMs))
                commit(reader);
        }
        // An unfinished tail longer than maxLineBytes is taken out and counted as a bad line. It
        // is never passed to the handler.
        if (reader.unfinishedBytes() > maxLineBytes && reader.takeUnfinished(line)) {
            ++m_stats.lines;
            m_stats.addBad(line.number, QStringLiteral("longer than %1 bytes").arg(maxLineBytes));
        }
        // A stop breaks the loop only when not finishing a file; a finishing pump reads to the end
        // regardless.
        if (stop && !finished)
            break;
        // The loop ends when fill() brings in nothing more.
        if (!reader.fill())
            break;
    }
    // When a file is finished, its last line without a line end is handled like any other line.
    if (finished && reader.takeUnfinished(line))
        handle(line);
    // Nothing read and nothing held: no transaction at all (a quiet log costs no writes).
    if (m_inBatch || m_handler.heldFrom()) {
        beginBatch();
        // Passes whether the file is finished and the current time, so the handler can close what
        // it holds.
        m_handler.finish(m_sink, finished, std::time(nullptr));
    }
    // Always called; it returns early when there is nothing new to save.
    commit(reader);
}

bool ImportRunner::replaced(const LogFileReader &reader) const
{
    struct stat info{};
    if (::stat(QFile::encodeName(m_options.path).constData(), &info) != 0)
        return false;   // renamed and not yet made again: the writer still writes the old one
    return qint64(info.st_ino) != reader.inode() || qint64(info.st_dev) != reader.device();
}

ImportStats ImportRunner::run(const volatile std::sig_atomic_t &stop)
{
    // The sink is prepared for the handler's table and columns before any line is read.
    m_sink.prepare(m_handler.table(), m_handler.columns());
    auto reader = std::make_unique<LogFileReader>();
    if (!reader->open(m_options.path))
        throw ToolError(QStringLiteral("cannot read %1: %2").arg(m_options.path, reader->errorString()));
    resume(*reader, m_sink.loadPosition(m_source));
    // The first pass reads only what is there now. An unterminated last line stays unread.
    pump(*reader, false, stop);

    QElapsedTimer sinceRefresh;
    sinceRefresh.start();
    int rotationPolls = 0;
    QByteArray head = reader->headHex();
    while (m_options.follow && !stop) {
        // The sleep is split into 50 ms steps so a stop is noticed quickly. With pollMs 120, the
        // steps are 50, 50 and 20 ms.
        for (int waited = 0; waited < m_options.pollMs && !stop; waited += stopCheckMs)
            QThread::msleep(std::min(stopCheckMs, m_options.pollMs - waited));
        if (stop)
            break;
        // The handler refreshes at most once every refreshSeconds, checked once per poll.
        if (sinceRefresh.elapsed() >= qint64(m_options.refreshSeconds) * 1000) {
            m_handler.refresh();
            sinceRefresh.restart();
        }
        if (replaced(*reader)) {
            // The writer may still append to the old file until it reopens its log: read
            // that for a few more polls, or until the new file has lines.
            auto next = std::make_unique<LogFileReader>();
            const bool ready = next->open(m_options.path) && next->size() > 0;
            // rotationPolls counts 1 to 4 while the old file keeps being read. At the fifth poll
            // the switch happens even if the new file is empty, as long as it opens. If it still
            // cannot be opened, that poll is skipped.
            if (!ready && ++rotationPolls < rotationGracePolls) {
                pump(*reader, false, stop);
                continue;
            }
            if (!next->isOpen())
                continue;
            // The old file is finished first: its last partial line is handled, the handler closes
            // what it holds, and the position is committed before the reader is replaced.
            pump(*reader, true, stop);
            note(QStringLiteral("%1 was rotated: finished the old file at line %2, reading the new one")
                     .arg(m_options.path)
                     .arg(reader->lineNumber()));
            reader = std::move(next);
            rotationPolls = 0;
            head = reader->headHex();
            pump(*reader, false, stop);
            continue;
        }
        const QByteArray now = reader->headHex();
        // A cut in place shows as a file shorter than the read offset, or a head that no longer
        // begins as before. The handler is finished inside a transaction, and offset 0 is
        // committed before rereading.
        if (reader->size() < reader->offset() || !now.startsWith(head)) {
            note(QStringLiteral("%1 was cut in place: reading it again from the top").arg(m_options.path));
            if (!m_inBatch) {
                m_sink.begin();
                m_inBatch = true;
            }
            m_handler.finish(m_sink, true, std::time(nullptr));
            reader->seek(0, 0);
            commit(*reader);
        }
        // The head is taken again on every poll, so a head that grows along with a small file
        // still matches next time.
        head = reader->headHex();
        pump(*reader, false, stop);
    }
    // In a single run, the unterminated last line is not imported. The saved position stops before
    // it, so the next run reads it.
    if (!m_options.follow && reader->unfinishedBytes() > 0)
        note(QStringLiteral("the last line (%1) has no line end yet: left for the next run")
                 .arg(reader->lineNumber() + 1));
    m_stats.rows = m_sink.rowsAdded();
    return m_stats;
}

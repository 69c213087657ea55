#pragma once

#include "ImportTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <ctime>
#include <optional>

class ImportSink;

// What turns the lines of one kind of log into rows of one log table. The import loop hands
// it every complete line, inside a batch of the sink; rows are written through the sink.
class LineHandler
{
public:
    enum class Result { Row, Held, Skipped, Bad };

    struct Start
    {
        qint64 offset{0};
        qint64 line{0};   // lines before offset
    };

    virtual ~LineHandler() = default;

    virtual QByteArray kind() const = 0;                  // "squid", "cups"
    virtual QByteArray table() const = 0;
    virtual QList<QByteArray> columns() const = 0;

    // One complete line. A bad line sets reason and writes nothing.
    virtual Result handle(const LogLine &line, ImportSink &sink, QString &reason) = 0;
    // Writes what is held and complete by now (all: everything, the log is finished);
    // returns the rows written.
    virtual qint64 finish(ImportSink &, bool all, std::time_t now)
    {
        Q_UNUSED(all)
        Q_UNUSED(now)
        return 0;
    }
    // The first line of what is held and not yet written: a restart must read again from
    // there. None when nothing is held.
    virtual std::optional<Start> heldFrom() const { return std::nullopt; }
    // The state a restart at resumeOffset needs (kept with the position), and its restore.
    virtual QByteArray pendingState(qint64 resumeOffset) const
    {
        Q_UNUSED(resumeOffset)
        return {};
    }
    virtual void restore(const QByteArray &pending, qint64 resumeOffset)
    {
        Q_UNUSED(pending)
        Q_UNUSED(resumeOffset)
    }
    // Called now and then by a long-running import (re-read workstations and sessions).
    virtual void refresh() {}
};

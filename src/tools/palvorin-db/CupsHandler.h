#pragma once

#include "LineHandler.h"
#include "LocalTimeText.h"

#include <QHash>
#include <QSet>

#include <deque>
#include <set>
#include <string_view>

class WorkstationDirectory;

// CUPS's page_log becomes LOG_PRINTERS rows, one per print job however many page lines it
// has. The default line is
//   printer user job-id [date] page copies billing host job-name media sides
// (older versions stop after billing or host; a job name may hold blanks). A page line says
// that copies copies of page number page were printed; a "total N" line gives the job's
// impressions. A job is complete, and its row written, at its "total" line, when its printer
// starts another job, when no line of it came for a while, or when the log is finished.
// PAGES is the number of distinct pages and COPIES the impressions per page (PAGES alone
// when they do not divide), so that COPIES * PAGES is the sheets printed.
class CupsHandler : public LineHandler
{
public:
    // A job with no new line for this long is complete.
    static constexpr int defaultIdleSeconds = 300;

    CupsHandler(WorkstationDirectory &directory, int idleSeconds)
        : m_directory{directory}, m_idleSeconds{idleSeconds}
    {
    }

    QByteArray kind() const override { return "cups"; }
    QByteArray table() const override { return "LOG_PRINTERS"; }
    QList<QByteArray> columns() const override
    {
        return {"USUARIO", "EQUIPO", "PRINTER", "DATE", "DOCUMENTO", "COPIES", "PAGES", "ALLOWED"};
    }
    Result handle(const LogLine &line, ImportSink &sink, QString &reason) override;
    qint64 finish(ImportSink &sink, bool all, std::time_t now) override;
    std::optional<Start> heldFrom() const override;
    QByteArray pendingState(qint64 resumeOffset) const override;
    void restore(const QByteArray &pending, qint64 resumeOffset) override;
    void refresh() override;

    // "20/May/1999:19:21:05 +0000" as Unix time, or -1.
    static long long parseTime(std::string_view text);

private:
    static constexpr int maxTokens = 64;
    static constexpr std::size_t recentJobsKept = 1000;

    struct Job
    {
        QByteArray printer;
        QByteArray user;
        QByteArray host;
        QByteArray document;
        std::time_t start{0};
        std::time_t last{0};
        std::set<long long> pages;
        long long impressions{0};
        long long total{-1};
        qint64 firstOffset{0};
        qint64 lastOffset{0};
        qint64 linesBefore{0};
    };

    void write(ImportSink &sink, const Job &job);
    void remember(const QByteArray &key, qint64 lastOffset);

    WorkstationDirectory &m_directory;
    int m_idleSeconds{defaultIdleSeconds};
    LocalTimeText m_time;
    QHash<QByteArray, Job> m_open;                 // "printer job-id" -> job
    QHash<QByteArray, qint64> m_done;              // jobs written -> offset of their last line
    std::deque<QByteArray> m_doneOrder;
    QByteArray m_scratch;
};

/*
 * Turns CUPS page_log lines into one printer row per job. handle parses the "printer user job-id
 * [date]" head and the fields after the date. It gathers a job's page lines in m_open, keyed by
 * "printer job-id", and write emits the row when a total line arrives, when the same printer
 * starts another job, or when finish finds the job idle or is asked to flush everything. Written
 * jobs move to m_done with the offset of their last line, limited to the most recent
 * recentJobsKept, so lines read again after a restart are skipped. heldFrom, pendingState and
 * restore let the caller resume reading without losing or doubling jobs.
 */
#include "CupsHandler.h"
#include "ImportSink.h"
#include "LogText.h"
#include "WorkstationDirectory.h"

#include <algorithm>

namespace {

// The length is passed explicitly, so the view needs no terminating zero.
QByteArray bytes(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

// Counts days since 1970-01-01 in the proleptic Gregorian calendar, with each year starting in
// March so that the leap day falls at the end of a 400-year era. Example: 1970-01-01 makes y 1969,
// era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    // January and February count as months 11 and 12 of the previous year.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

} // namespace

// The layout has a fixed width, so each field is read from a fixed position after the separators
// are checked. Any misplaced separator, unknown month or out-of-range field gives -1. The result
// is UTC: the zone offset is subtracted from the local time.
long long CupsHandler::parseTime(std::string_view t)
{
    // dd/Mon/yyyy:HH:MM:SS +zzzz
    static constexpr std::string_view months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (t.size() != 26 || t[2] != '/' || t[6] != '/' || t[11] != ':' || t[14] != ':' || t[17] != ':'
        || t[20] != ' ' || (t[21] != '+' && t[21] != '-'))
        return -1;
    const long long day = LogText::number(t.substr(0, 2));
    const long long year = LogText::number(t.substr(7, 4));
    const long long hour = LogText::number(t.substr(12, 2));
    const long long minute = LogText::number(t.substr(15, 2));
    const long long second = LogText::number(t.substr(18, 2));
    const long long zone = LogText::number(t.substr(22, 4));
    // The month must match one of the English three-letter names exactly. Its index plus one is
    // the month number passed to daysFromCivil.
    const auto month = std::find(std::begin(months), std::end(months), t.substr(3, 3));
    // A second of 60 is accepted, which lets a leap second through.
    if (day < 1 || day > 31 || year < 1970 || hour > 23 || minute > 59 || second > 60 || zone < 0
        || month == std::end(months))
        return -1;
    // Example: "+0130" gives 1 * 3600 + 30 * 60 = 5400, which is subtracted below. "-0500" gives
    // -18000, so five hours are added.
    const long long offset = (zone / 100 * 3600 + zone % 100 * 60) * (t[21] == '-' ? -1 : 1);
    const long long days = daysFromCivil(year, unsigned(month - std::begin(months) + 1), unsigned(day));
    return days * 86400 + hour * 3600 + minute * 60 + second - offset;
}

void CupsHandler::refresh()
{
    m_directory.refresh();
}

// Returns Bad with a reason when a line cannot be read, Skipped for a line of a job already
// written, Row when a total line completes a job, and Held when a page line is kept in a job that
// is still open.
LineHandler::Result CupsHandler::handle(const LogLine &line, ImportSink &sink, QString &reason)
{
    const std::string_view text(line.data, std::size_t(line.size));
    const std::size_t open = text.find('[');
    // Without a '[' the value of close stays npos, so a missing opening bracket and a missing
    // closing bracket give the same error.
    const std::size_t close = open == std::string_view::npos ? open : text.find(']', open);
    if (close == std::string_view::npos) {
        reason = QStringLiteral("no [date]");
        return Result::Bad;
    }
    std::string_view head[4];
    // The fourth slot lets a surplus token show up in the count, so only exactly three tokens
    // before the date pass.
    if (LogText::split(text.substr(0, open), head, 4) != 3) {
        reason = QStringLiteral("not \"printer user job-id\" before the date");
        return Result::Bad;
    }
    const long long jobId = LogText::number(head[2]);
    const long long time = parseTime(text.substr(open + 1, close - open - 1));
    if (jobId < 0) {
        reason = QStringLiteral("the job number is not a number");
        return Result::Bad;
    }
    if (time < 0) {
        reason = QStringLiteral("the date is not dd/Mon/yyyy:hh:mm:ss +zzzz");
        return Result::Bad;
    }
    // After the date come the page (or "total"), the copies, billing, host, the job name (possibly
    // several tokens), then media and sides when present.
    std::string_view f[maxTokens];
    const int count = LogText::split(text.substr(close + 1), f, maxTokens);
    if (count < 2) {
        reason = QStringLiteral("no page number and copies after the date");
        return Result::Bad;
    }
    // A total line has no page number. Page 0 lets it pass the check below without counting a
    // page.
    const bool isTotal = f[0] == "total";
    const long long page = isTotal ? 0 : LogText::number(f[0]);
    const long long copies = LogText::number(f[1]);
    if (page < 0 || copies < 0) {
        reason = QStringLiteral("the page number or the copies are not numbers");
        return Result::Bad;
    }

    const QByteArray printer = bytes(LogText::utf8(head[0], m_scratch));
    // Job ids are unique only per printer, so the key joins both, e.g. "lp1 42".
    const QByteArray key = printer + ' ' + QByteArray::number(jobId);
    const auto done = m_done.find(key);
    if (done != m_done.end()) {
        // A line of a job already written (read again after a restart): counted once.
        *done = std::max(*done, line.offset);
        return Result::Skipped;
    }
    auto job = m_open.find(key);
    // Only open jobs of this line's printer are flushed. Jobs on other printers stay open.
    if (job == m_open.end()) {
        // The printer has moved on: its earlier jobs are complete.
        for (auto other = m_open.begin(); other != m_open.end();) {
            if (other->printer == printer) {
                write(sink, *other);
                remember(other.key(), other->lastOffset);
                other = m_open.erase(other);
            } else {
                ++other;
            }
        }
        Job fresh;
        fresh.printer = printer;
        fresh.user = bytes(LogText::utf8(head[1], m_scratch));
        fresh.start = std::time_t(time);
        fresh.firstOffset = line.offset;
        // Recorded with firstOffset so that heldFrom can say where re-reading must begin for this
        // job.
        fresh.linesBefore = line.number - 1;
        if (count >= 4 && f[3] != "-")
            fresh.host = bytes(LogText::utf8(f[3], m_scratch));
        if (count >= 5) {
            // The job name runs up to the media and sides fields, when they are there.
            const int last = count >= 7 ? count - 3 : 4;
            const char *from = f[4].data();
            const char *to = f[last].data() + f[last].size();
            const std::string_view name(from, std::size_t(to - from));
            if (name != "-")
                fresh.document = bytes(LogText::utf8(name, m_scratch));
        }
        job = m_open.insert(key, fresh);
    }
    // Every line advances last and lastOffset. finish uses last for the idle test, and remember
    // stores lastOffset.
    job->last = std::time_t(time);
    job->lastOffset = line.offset;
    if (isTotal) {
        // The total replaces the sum of page copies when write computes impressions.
        job->total = copies;
        write(sink, *job);
        remember(key, line.offset);
        m_open.erase(job);
        return Result::Row;
    }
    // A repeated page number counts once in pages, but its copies still add to impressions.
    job->pages.insert(page);
    job->impressions += copies;
    return Result::Held;
}

// Example: pages {1,2,3} with 6 impressions gives PAGES 3 and COPIES 2. With 7 impressions it
// gives PAGES 7 and COPIES 1. A job with only "total 5" has no distinct pages and gives PAGES 5
// and COPIES 1.
void CupsHandler::write(ImportSink &sink, const Job &job)
{
    const long long impressions = job.total >= 0 ? job.total : job.impressions;
    const long long distinct = (long long)job.pages.size();
    long long pages = impressions;
    long long copies = 1;
    if (distinct > 0 && impressions % distinct == 0 && impressions > 0) {
        pages = distinct;
        copies = impressions / distinct;
    }
    // An empty host stays empty. Otherwise the directory maps the host field to a workstation
    // name.
    const QByteArray &workstation =
        job.host.isEmpty() ? job.host
                           : m_directory.workstation(std::string_view(job.host.constData(), std::size_t(job.host.size())));
    // The values follow the order of columns(). ALLOWED is always 1 for rows from this log.
    const DemoValue row[] = {
        DemoValue::utf8(job.user),
        DemoValue::utf8(workstation),
        DemoValue::utf8(job.printer),
        DemoValue::utf8(m_time.format(job.start), LocalTimeText::size),
        DemoValue::utf8(job.document),
        DemoValue::integer(copies),
        DemoValue::integer(pages),
        DemoValue::integer(1),
    };
    sink.addRow(row);
}

// Keys are evicted oldest first once more than recentJobsKept are held, so m_done stays bounded on
// long logs.
void CupsHandler::remember(const QByteArray &key, qint64 lastOffset)
{
    m_done.insert(key, lastOffset);
    m_doneOrder.push_back(key);
    while (m_doneOrder.size() > recentJobsKept) {
        m_done.remove(m_doneOrder.front());
        m_doneOrder.pop_front();
    }
}

// With all set, every open job is written. Otherwise only jobs whose last line time plus
// m_idleSeconds is at or before now are written. Returns how many rows were written.
qint64 CupsHandler::finish(ImportSink &sink, bool all, std::time_t now)
{
    qint64 written = 0;
    for (auto job = m_open.begin(); job != m_open.end();) {
        if (all || job->last + m_idleSeconds <= now) {
            write(sink, *job);
            remember(job.key(), job->lastOffset);
            ++written;
            job = m_open.erase(job);
        } else {
            ++job;
        }
    }
    return written;
}

// Gives the earliest first offset among open jobs, with its line count, or nothing when no job is
// held. Reading must resume there so held lines are not lost.
std::optional<LineHandler::Start> CupsHandler::heldFrom() const
{
    std::optional<Start> first;
    for (const Job &job : m_open) {
        if (!first || job.firstOffset < first->offset)
            first = Start{job.firstOffset, job.linesBefore};
    }
    return first;
}

// Returns the qualifying keys, one per line, e.g. "lp1 42\n".
QByteArray CupsHandler::pendingState(qint64 resumeOffset) const
{
    // Jobs written that still have lines past the restart point: a restart must not count
    // them again.
    QByteArray state;
    for (auto it = m_done.begin(); it != m_done.end(); ++it) {
        if (it.value() >= resumeOffset)
            state += it.key() + '\n';
    }
    return state;
}

// Each saved key is remembered with resumeOffset as its last offset. handle then skips the job's
// lines when they are read again, and pendingState still reports the key at that offset.
void CupsHandler::restore(const QByteArray &pending, qint64 resumeOffset)
{
    for (const QByteArray &key : pending.split('\n')) {
        if (!key.isEmpty())
            remember(key, resumeOffset);
    }
}

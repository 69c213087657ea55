/*
 * Builds demo rows deterministically from a seed. The constructor splits the requested log rows
 * among six tables and lays out a calendar of day prefixes and weights ending at options.now. It
 * also creates workstations with random MACs and regular users, and Zipf-weighted pools of
 * domains, URLs, programs, windows and documents. write then emits groups, workstations and the
 * operator, and then each log table through forEachTime, which spreads rows over days and half
 * hours in time order. Every random value comes from m_random in call order, so reordering any
 * draw changes all later rows for the same seed.
 */
#include "DemoGenerator.h"
#include "DemoCatalog.h"
#include "DemoSink.h"
#include "DemoValue.h"
#include "ProgressBar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Share of each log table in the total, in the order of LogCounts.
constexpr std::array<double, 6> tableShare{0.38, 0.16, 0.22, 0.06, 0.08, 0.10};

// Relative activity of each half hour of the day: quiet at night, classes from 8:00 to
// 14:00 with a break at 11:00, quieter lunch, afternoon classes until 21:00.
constexpr std::array<double, 48> slotWeight{
    0.02, 0.02, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, // 00-06
    0.02, 0.03, 0.10, 0.30,                                                 // 06-08
    1.00, 1.00, 1.00, 1.00, 1.00, 1.00, 0.60, 1.00, 1.00, 1.00, 1.00, 1.00, // 08-14
    0.40, 0.30, 0.50,                                                       // 14-15:30
    0.80, 0.80, 0.80, 0.80, 0.80, 0.80, 0.80, 0.80, 0.70, 0.60,             // 15:30-20:30
    0.30, 0.20, 0.10,                                                       // 20:30-22
    0.05, 0.04, 0.03, 0.02,                                                 // 22-24
};

// Returns running sums of 1/(i+1)^exponent, unnormalised, so the last element is the total weight.
// Example: n 3 with exponent 1 gives {1, 1.5, 1.833}.
std::vector<double> zipf(std::size_t n, double exponent)
{
    std::vector<double> cumulative(n);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += 1.0 / std::pow(double(i + 1), exponent);
        cumulative[i] = sum;
    }
    return cumulative;
}

// Expects a value from 0 to 99. Returns the position just after the two digits.
char *twoDigits(char *out, int value)
{
    out[0] = char('0' + value / 10);
    out[1] = char('0' + value % 10);
    return out + 2;
}

// Example: 10 gives "0A" and 255 gives "FF".
QByteArray hexByte(int value)
{
    return QByteArray::number(value, 16).toUpper().rightJustified(2, '0');
}

} // namespace

// Tables 1 to 5 get their share truncated, and the web log gets the rest. Example: 100000 gives
// 16000, 22000, 6000, 8000 and 10000, leaving 38000 for LOG_HTTP. A total of 7 gives 1, 1, 0, 0
// and 0, leaving 5.
DemoGenerator::LogCounts DemoGenerator::split(qint64 total)
{
    std::array<qint64, tableShare.size()> parts{};
    qint64 given = 0;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        parts[i] = qint64(double(total) * tableShare[i]);
        given += parts[i];
    }
    parts[0] = total - given;   // rounding goes to the web log, the largest
    return {parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]};
}

// The builders run in this order because buildWorkstations and buildPools draw from m_random.
// Swapping them changes the rows produced by a given seed.
DemoGenerator::DemoGenerator(const Options &options)
    : m_options{options}, m_counts{split(options.logRows)}, m_random{options.seed}
{
    if (!m_options.now.isValid())
        m_options.now = QDateTime::currentDateTime();
    m_options.days = std::max(1, m_options.days);
    buildCalendar();
    buildWorkstations();
    buildPools();
}

int DemoGenerator::groupCount()
{
    return int(DemoCatalog::groups().size());
}

// m_lastDayLimit is the number of seconds of today already past, at least 1. Only the last day is
// cut there.
void DemoGenerator::buildCalendar()
{
    const QDate today = m_options.now.date();
    m_lastDayLimit = std::max(1, m_options.now.time().msecsSinceStartOfDay() / 1000);
    const auto dayTotal = [](const std::vector<double> &weights) {
        double sum = 0;
        for (double w : weights)
            sum += w;
        return sum;
    };
    const double fullDay = dayTotal(slotWeights(secondsPerDay));
    // Before the first activity of the day the only day would hold nothing at all.
    if (m_options.days == 1 && dayTotal(slotWeights(m_lastDayLimit)) < 1e-6)
        m_lastDayLimit = secondsPerDay;

    for (int day = 0; day < m_options.days; ++day) {
        // Day 0 is the oldest, and the last index is the day of now.
        const QDate date = today.addDays(day - (m_options.days - 1));
        m_dayPrefix.push_back(date.toString(QStringLiteral("yyyy-MM-dd ")).toLatin1());
        const int weekday = date.dayOfWeek();
        // Qt numbers Monday as 1 and Sunday as 7, so Sunday weighs 0.15 and Saturday 0.30.
        double weight = weekday == 7 ? 0.15 : weekday == 6 ? 0.30 : 1.0;
        // Today's weight is scaled by the share of a full day's activity already past. At 08:00,
        // for example, only the night and early-morning slots count.
        if (day == m_options.days - 1)
            weight *= dayTotal(slotWeights(m_lastDayLimit)) / fullDay;
        m_dayWeight.push_back(weight);
    }
    // Intervals may run past midnight into the next day.
    m_dayPrefix.push_back(today.addDays(1).toString(QStringLiteral("yyyy-MM-dd ")).toLatin1());
    // This is the offset of now from the first day's midnight. Example: 30 days with now at 10:00
    // gives 29 * 86400 + 36000. endOf refuses end times beyond it.
    m_nowSeconds = qint64(m_options.days - 1) * secondsPerDay + m_lastDayLimit;
}

// Each half hour's weight is multiplied by the fraction of it that lies before limit. Example: a
// limit of 08:15 (29700 s) gives slot 16 half its weight and later slots zero.
std::vector<double> DemoGenerator::slotWeights(int limit)
{
    std::vector<double> weights(slotWeight.size());
    for (std::size_t slot = 0; slot < weights.size(); ++slot) {
        const int start = int(slot) * slotSeconds;
        const int length = std::clamp(limit - start, 0, slotSeconds);
        weights[slot] = slotWeight[slot] * double(length) / slotSeconds;
    }
    return weights;
}

// Example: 10 rows over weights {1,1,1} gives cumulative targets 3, 7 and 10, so the parts are 3,
// 4 and 3. When all weights are zero, every row goes to the last part.
std::vector<qint64> DemoGenerator::apportion(qint64 count, const std::vector<double> &weights)
{
    // Rounded cumulative shares: the parts always add up to count exactly.
    double total = 0;
    for (double w : weights)
        total += w;
    std::vector<qint64> parts(weights.size());
    if (parts.empty())
        return parts;
    if (total <= 0) {
        parts.back() = count;
        return parts;
    }
    double running = 0;
    qint64 given = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        running += weights[i];
        const qint64 upTo = i + 1 == parts.size() ? count : qint64(std::llround(double(count) * running / total));
        parts[i] = std::max<qint64>(0, upTo - given);
        given += parts[i];
    }
    return parts;
}

// Workstation i belongs to group i / perGroup, capped at the last group, and gets the address
// 192.168.(10 + group).(101 + i % perGroup). Example: i = perGroup + 2 lands in group 1 as
// 192.168.11.103.
void DemoGenerator::buildWorkstations()
{
    const auto users = DemoCatalog::users();
    for (const char *user : users)
        m_users.emplace_back(user);

    const int groups = groupCount();
    const int perGroup = workstationCount / groups;
    std::vector<QByteArray> macs;
    double sum = 0;
    for (int i = 0; i < workstationCount; ++i) {
        Workstation ws;
        ws.host = "PC" + QByteArray::number(i + 1).rightJustified(2, '0');
        ws.group = std::min(i / perGroup, groups - 1);
        ws.ipBytes = {192, 168, 10 + ws.group, 101 + i % perGroup};
        ws.ip = QByteArray::number(ws.ipBytes[0]) + '.' + QByteArray::number(ws.ipBytes[1]) + '.'
                + QByteArray::number(ws.ipBytes[2]) + '.' + QByteArray::number(ws.ipBytes[3]);
        // The last three bytes are redrawn until the MAC differs from all earlier ones. Each
        // redraw consumes three more random values.
        do {
            ws.mac = "00-1E-4F-" + hexByte(int(m_random.below(256))) + '-'
                     + hexByte(int(m_random.below(256))) + '-' + hexByte(int(m_random.below(256)));
        } while (std::find(macs.begin(), macs.end(), ws.mac) != macs.end());
        macs.push_back(ws.mac);
        // Each workstation has its regular users, mostly from its own room's classes.
        for (int &user : ws.users)
            user = int(m_random.below(std::uint32_t(m_users.size())));
        // Each workstation's pick weight is 0.5 plus a uniform draw, accumulated for
        // pickWorkstation.
        sum += 0.5 + m_random.uniform();
        m_workstationCumulative.push_back(sum);
        m_workstations.push_back(std::move(ws));
    }
}

// Each domain gets eight distinct URLs, its root first. The loop ends only if urlPaths offers
// enough different paths to fill the rest.
void DemoGenerator::buildPools()
{
    const auto domains = DemoCatalog::domains();
    const auto paths = DemoCatalog::urlPaths();
    static constexpr int urlsPerDomain = 8;
    for (const auto &domain : domains) {
        m_domains.emplace_back(domain.host);
        std::vector<QByteArray> urls;
        const QByteArray base = QByteArray("https://") + domain.host;
        urls.push_back(base + '/');
        while (int(urls.size()) < urlsPerDomain) {
            const QByteArray url = base + paths[m_random.below(std::uint32_t(paths.size()))];
            if (std::find(urls.begin(), urls.end(), url) == urls.end())
                urls.push_back(url);
        }
        // A download replaces the third URL, so it takes the third rank in the URL weighting.
        if (domain.download)
            urls[2] = base + domain.download;
        m_urls.push_back(std::move(urls));
    }
    // The catalog order is the popularity order, so index 0 is the most likely pick. Domains fall
    // off more steeply than URLs within a domain.
    m_domainCumulative = zipf(domains.size(), 1.1);
    m_urlCumulative = zipf(urlsPerDomain, 0.8);

    for (const auto &app : DemoCatalog::applications()) {
        m_appNames.emplace_back(app.name);
        m_appPaths.emplace_back(app.path);
    }
    m_appCumulative = zipf(m_appNames.size(), 1.0);
    for (const auto &window : DemoCatalog::windows())
        m_windowTitles.emplace_back(window.title);
    m_windowCumulative = zipf(m_windowTitles.size(), 0.9);

    for (const auto &group : DemoCatalog::groups())
        m_printers.emplace_back(group.printer);
    // Printer index g belongs to group g because groups are added in catalog order. The PDF
    // printer is last and is reached through back() in writePrinters.
    m_printers.emplace_back("Microsoft Print to PDF");
    for (const char *document : DemoCatalog::documents())
        m_documents.emplace_back(document);
    m_documentCumulative = zipf(m_documents.size(), 0.7);
}

// Groups come first because workstation rows need m_groupIds. m_rowsDone is reset so the progress
// bar counts log rows across all six tables.
void DemoGenerator::write(DemoSink &sink, ProgressBar &progress)
{
    m_rowsDone = 0;
    writeGroups(sink);
    writeWorkstations(sink);
    writeOperator(sink);
    writeHttp(sink, progress);
    writeApps(sink, progress);
    writeWindows(sink, progress);
    writePrinters(sink, progress);
    writeSessions(sink, progress);
    writeService(sink, progress);
}

// The database assigns each group's ID. The IDs are kept by catalog index for the puestos rows.
void DemoGenerator::writeGroups(DemoSink &sink)
{
    m_groupIds.clear();
    for (const auto &group : DemoCatalog::groups()) {
        const DemoValue name = DemoValue::utf8(group.name, int(std::strlen(group.name)));
        m_groupIds.push_back(sink.insertReturningKey("grupos", {"Nombre"}, &name, "ID"));
    }
}

// npuesto runs from 1 in creation order. sinconex and volumen are the same for every workstation.
void DemoGenerator::writeWorkstations(DemoSink &sink)
{
    sink.startTable("puestos", {"npuesto", "host", "grupo", "ip", "ip1", "ip2", "ip3", "ip4",
                                "mac", "sinconex", "volumen"});
    int number = 0;
    for (const Workstation &ws : m_workstations) {
        const DemoValue row[] = {
            DemoValue::integer(++number),
            DemoValue::utf8(ws.host),
            DemoValue::integer(m_groupIds[ws.group]),
            DemoValue::utf8(ws.ip),
            DemoValue::integer(ws.ipBytes[0]),
            DemoValue::integer(ws.ipBytes[1]),
            DemoValue::integer(ws.ipBytes[2]),
            DemoValue::integer(ws.ipBytes[3]),
            DemoValue::utf8(ws.mac),
            DemoValue::utf8("1", 1),
            DemoValue::integer(50),
        };
        sink.addRow(row);
    }
    sink.endTable();
}

void DemoGenerator::writeOperator(DemoSink &sink)
{
    // A teacher: console and reports, may shut down chosen workstations, but no
    // maintenance of workstations, groups or operators and no shutting down everything.
    sink.startTable("OPERADORES", {"NOMBRE", "PASS", "ACCESOQM", "ACCESOCONF", "CONFPUE", "GRUPOS",
                                   "DETCONT", "DESADM", "APAGA1", "DESACTIVA", "APAGATODOS",
                                   "CONFOP", "ACCESOINF", "DISINFORMES", "ACCESOVISOR"});
    const DemoValue row[] = {
        DemoValue::utf8(operatorName, int(std::strlen(operatorName))),
        DemoValue::utf8(operatorPassword, int(std::strlen(operatorPassword))),
        DemoValue::boolean(true),  // ACCESOQM
        DemoValue::boolean(false), // ACCESOCONF
        DemoValue::boolean(false), // CONFPUE
        DemoValue::boolean(false), // GRUPOS
        DemoValue::boolean(false), // DETCONT
        DemoValue::boolean(false), // DESADM
        DemoValue::boolean(true),  // APAGA1
        DemoValue::boolean(false), // DESACTIVA
        DemoValue::boolean(false), // APAGATODOS
        DemoValue::boolean(false), // CONFOP
        DemoValue::boolean(true),  // ACCESOINF
        DemoValue::boolean(false), // DISINFORMES
        DemoValue::boolean(true),  // ACCESOVISOR
    };
    sink.addRow(row);
    sink.endTable();
}

// Picks an index against the cumulative weights built in buildWorkstations.
const DemoGenerator::Workstation &DemoGenerator::pickWorkstation()
{
    return m_workstations[m_random.pick(m_workstationCumulative)];
}

// In 5% of rows the user is anyone in the catalog. Otherwise the user is one of the workstation's
// regular users.
int DemoGenerator::pickUser(const Workstation &workstation)
{
    // Now and then someone works away from their usual machines.
    if (m_random.chance(0.05))
        return int(m_random.below(std::uint32_t(m_users.size())));
    return workstation.users[m_random.below(usersPerWorkstation)];
}

// Writes exactly 19 characters, "yyyy-MM-dd HH:mm:ss", with no terminator, for seconds counted
// from the first day's midnight. Example: 90061 gives day 1 and 3661 seconds, so the second day's
// date followed by "01:01:01". Days past the extra prefix are clamped to it.
void DemoGenerator::stamp(char *out, qint64 seconds) const
{
    const std::size_t day = std::min<std::size_t>(std::size_t(seconds / secondsPerDay), m_dayPrefix.size() - 1);
    const int second = int(seconds - qint64(day) * secondsPerDay) % secondsPerDay;
    std::memcpy(out, m_dayPrefix[day].constData(), 11);
    char *p = twoDigits(out + 11, second / 3600);
    *p++ = ':';
    p = twoDigits(p, second / 60 % 60);
    *p++ = ':';
    twoDigits(p, second % 60);
}

// The end is the start plus the minimum plus an exponential draw. It is reported only if it is not
// after now and the lostShare draw does not drop it. That draw happens only when the end is not
// after now, so the number of draws varies.
bool DemoGenerator::endOf(qint64 start, double meanSeconds, int minSeconds, double lostShare,
                          qint64 &end)
{
    end = start + minSeconds + qint64(m_random.exponential(meanSeconds));
    if (end > m_nowSeconds)
        return false;
    return !m_random.chance(lostShare);
}

// Example: three rows in the 08:00 slot that draw seconds 17, 17 and 1203 come out at 08:00:17
// twice, then 08:20:03. A count of 0 writes nothing, and perSecond is reused across slots.
template <typename Row>
void DemoGenerator::forEachTime(qint64 count, ProgressBar &progress, Row row)
{
    // Days, then half hours, get their share of the rows; inside a half hour the seconds are
    // drawn into a histogram and read back in order: time order without sorting or memory
    // that grows with the row count.
    const std::vector<qint64> days = apportion(count, m_dayWeight);
    std::vector<int> perSecond;
    for (std::size_t day = 0; day < days.size(); ++day) {
        if (days[day] == 0)
            continue;
        // Only the last day stops at now, so no row is stamped after it.
        const int limit = day + 1 == days.size() ? m_lastDayLimit : secondsPerDay;
        const std::vector<qint64> halfHours = apportion(days[day], slotWeights(limit));
        for (std::size_t slot = 0; slot < halfHours.size(); ++slot) {
            if (halfHours[slot] == 0)
                continue;
            const int start = int(slot) * slotSeconds;
            // The lower bound of 1 keeps below() from being called with 0.
            const int length = std::clamp(limit - start, 1, slotSeconds);
            perSecond.assign(std::size_t(length), 0);
            for (qint64 i = 0; i < halfHours[slot]; ++i)
                ++perSecond[m_random.below(std::uint32_t(length))];
            const qint64 slotStart = qint64(day) * secondsPerDay + start;
            for (int second = 0; second < length; ++second) {
                for (int n = perSecond[std::size_t(second)]; n > 0; --n) {
                    row(slotStart + second);
                    progress.setDone(++m_rowsDone);
                }
            }
        }
    }
}

// ESTADO is 1 when the catalog marks the domain as blocked. The 19-byte date buffer matches
// stamp's output exactly.
void DemoGenerator::writeHttp(DemoSink &sink, ProgressBar &progress)
{
    sink.startTable("LOG_HTTP", {"USUARIO", "EQUIPO", "DATE", "DOMINIO", "URL", "ESTADO"});
    const auto domains = DemoCatalog::domains();
    char date[19];
    forEachTime(m_counts.http, progress, [&](qint64 time) {
        const Workstation &ws = pickWorkstation();
        const std::size_t domain = m_random.pick(m_domainCumulative);
        const QByteArray &url = m_urls[domain][m_random.pick(m_urlCumulative)];
        stamp(date, time);
        const DemoValue row[] = {
            DemoValue::utf8(m_users[std::size_t(pickUser(ws))]),
            DemoValue::utf8(ws.host),
            DemoValue::utf8(date, sizeof date),
            DemoValue::utf8(m_domains[domain]),
            DemoValue::utf8(url),
            DemoValue::integer(domains[domain].blocked ? 1 : 0),
        };
        sink.addRow(row);
    });
    sink.endTable();
}

void DemoGenerator::writeApps(DemoSink &sink, ProgressBar &progress)
{
    sink.startTable("LOG_APPS", {"USUARIO", "EQUIPO", "PATH", "VERSION", "TIME_START", "TIME_END", "ALLOWED"});
    const auto apps = DemoCatalog::applications();
    char start[19];
    char end[19];
    forEachTime(m_counts.apps, progress, [&](qint64 time) {
        const Workstation &ws = pickWorkstation();
        const std::size_t app = m_random.pick(m_appCumulative);
        qint64 endTime = 0;
        // A blocked program is closed by the agent within seconds.
        const bool ended = apps[app].allowed ? endOf(time, 900, 5, 0.01, endTime)
                                             : endOf(time, 3, 1, 0.0, endTime);
        stamp(start, time);
        if (ended)
            stamp(end, endTime);
        const DemoValue row[] = {
            DemoValue::utf8(m_users[std::size_t(pickUser(ws))]),
            DemoValue::utf8(ws.host),
            DemoValue::utf8(m_appPaths[app]),
            DemoValue::utf8(m_appNames[app]),
            DemoValue::utf8(start, sizeof start),
            ended ? DemoValue::utf8(end, sizeof end) : DemoValue::null(),
            DemoValue::integer(apps[app].allowed ? 1 : 0),
        };
        sink.addRow(row);
    });
    sink.endTable();
}

void DemoGenerator::writeWindows(DemoSink &sink, ProgressBar &progress)
{
    sink.startTable("LOG_WINDOWS", {"USUARIO", "EQUIPO", "PATH", "VERSION", "TITLE", "TIME_START", "TIME_END"});
    const auto windows = DemoCatalog::windows();
    char start[19];
    char end[19];
    forEachTime(m_counts.windows, progress, [&](qint64 time) {
        const Workstation &ws = pickWorkstation();
        const std::size_t window = m_random.pick(m_windowCumulative);
        const auto app = std::size_t(windows[window].application);
        qint64 endTime = 0;
        // Windows stay open at least 2 s plus a mean of 240 s, and 1.5% have no end.
        const bool ended = endOf(time, 240, 2, 0.015, endTime);
        stamp(start, time);
        if (ended)
            stamp(end, endTime);
        const DemoValue row[] = {
            DemoValue::utf8(m_users[std::size_t(pickUser(ws))]),
            DemoValue::utf8(ws.host),
            DemoValue::utf8(m_appPaths[app]),
            DemoValue::utf8(m_appNames[app]),
            DemoValue::utf8(m_windowTitles[window]),
            DemoValue::utf8(start, sizeof start),
            ended ? DemoValue::utf8(end, sizeof end) : DemoValue::null(),
        };
        sink.addRow(row);
    });
    sink.endTable();
}

void DemoGenerator::writePrinters(DemoSink &sink, ProgressBar &progress)
{
    sink.startTable("LOG_PRINTERS", {"USUARIO", "EQUIPO", "PRINTER", "DATE", "DOCUMENTO", "COPIES", "PAGES", "ALLOWED"});
    char date[19];
    forEachTime(m_counts.printers, progress, [&](qint64 time) {
        const Workstation &ws = pickWorkstation();
        // 15% of jobs go to the PDF printer. The rest go to the printer of the workstation's
        // group.
        const QByteArray &printer = m_random.chance(0.15) ? m_printers.back()
                                                          : m_printers[std::size_t(ws.group)];
        const double c = m_random.uniform();
        // Copies are 1 in 85% of jobs, 2 in 9%, 3 to 5 in 5% and 10 to 30 in 1%. Pages are 1 plus
        // an exponential draw with mean 4, capped at 120.
        const int copies = c < 0.85 ? 1 : c < 0.94 ? 2 : c < 0.99 ? m_random.between(3, 5)
                                                                   : m_random.between(10, 30);
        const int pages = std::min(120, 1 + int(m_random.exponential(4.0)));
        // The print quota stops large jobs, and a few others are refused.
        const bool allowed = copies * pages <= 50 && !m_random.chance(0.02);
        stamp(date, time);
        const DemoValue row[] = {
            DemoValue::utf8(m_users[std::size_t(pickUser(ws))]),
            DemoValue::utf8(ws.host),
            DemoValue::utf8(printer),
            DemoValue::utf8(date, sizeof date),
            DemoValue::utf8(m_documents[m_random.pick(m_documentCumulative)]),
            DemoValue::integer(copies),
            DemoValue::integer(pages),
            DemoValue::integer(allowed ? 1 : 0),
        };
        sink.addRow(row);
    });
    sink.endTable();
}

void DemoGenerator::writeSessions(DemoSink &sink, ProgressBar &progress)
{
    sink.startTable("log_sessions", {"USUARIO", "EQUIPO", "TIME_START", "TIME_END"});
    char start[19];
    char end[19];
    forEachTime(m_counts.sessions, progress, [&](qint64 time) {
        const Workstation &ws = pickWorkstation();
        qint64 endTime = 0;
        // Sessions last at least 60 s plus a mean of 70 minutes, and 1% have no end.
        const bool ended = endOf(time, 70 * 60, 60, 0.01, endTime);
        stamp(start, time);
        if (ended)
            stamp(end, endTime);
        const DemoValue row[] = {
            DemoValue::utf8(m_users[std::size_t(pickUser(ws))]),
            DemoValue::utf8(ws.host),
            DemoValue::utf8(start, sizeof start),
            ended ? DemoValue::utf8(end, sizeof end) : DemoValue::null(),
        };
        sink.addRow(row);
    });
    sink.endTable();
}

void DemoGenerator::writeService(DemoSink &sink, ProgressBar &progress)
{
    sink.startTable("log_service", {"EQUIPO", "IP", "TYPE", "TIME"});
    char date[19];
    forEachTime(m_counts.service, progress, [&](qint64 time) {
        const Workstation &ws = pickWorkstation();
        const double t = m_random.uniform();
        // Types 0 and 1 each get 40% of rows, type 2 gets 15% and type 3 gets 5%.
        const int type = t < 0.40 ? 0 : t < 0.80 ? 1 : t < 0.95 ? 2 : 3;
        stamp(date, time);
        const DemoValue row[] = {
            DemoValue::utf8(ws.host),
            DemoValue::utf8(ws.ip),
            DemoValue::integer(type),
            DemoValue::utf8(date, sizeof date),
        };
        sink.addRow(row);
    });
    sink.endTable();
}

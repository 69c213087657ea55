#pragma once

#include "DemoRandom.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <array>
#include <cstdint>
#include <vector>

class DemoSink;
class ProgressBar;

// Generates the demo data of a school computer room: groups, workstations, a second
// operator and activity logs over the last days, with the visits, programs, windows,
// print jobs, sessions and service events spread over working hours. The same seed, day
// count, row count and end time give the same rows.
class DemoGenerator
{
public:
    struct Options
    {
        std::uint64_t seed{0};
        int days{30};
        qint64 logRows{100000};
        QDateTime now;              // end of the period; local time
    };
    // Rows per log table; they always add up to the total asked for.
    struct LogCounts
    {
        qint64 http{0};
        qint64 apps{0};
        qint64 windows{0};
        qint64 printers{0};
        qint64 sessions{0};
        qint64 service{0};
        qint64 total() const { return http + apps + windows + printers + sessions + service; }
    };

    static constexpr int workstationCount = 24;
    static constexpr auto operatorName = "PROFESOR";
    static constexpr auto operatorPassword = "profesor";

    static LogCounts split(qint64 total);

    explicit DemoGenerator(const Options &options);
    const LogCounts &counts() const { return m_counts; }
    static int groupCount();

    void write(DemoSink &sink, ProgressBar &progress);

private:
    static constexpr int secondsPerDay = 86400;
    static constexpr int slotSeconds = 1800;
    static constexpr int usersPerWorkstation = 6;

    struct Workstation
    {
        QByteArray host;
        QByteArray mac;
        QByteArray ip;
        std::array<int, 4> ipBytes{};
        int group{0};                 // index into the catalogue's groups
        std::array<int, usersPerWorkstation> users{};
    };

    void buildCalendar();
    void buildWorkstations();
    void buildPools();

    void writeGroups(DemoSink &sink);
    void writeWorkstations(DemoSink &sink);
    void writeOperator(DemoSink &sink);
    void writeHttp(DemoSink &sink, ProgressBar &progress);
    void writeApps(DemoSink &sink, ProgressBar &progress);
    void writeWindows(DemoSink &sink, ProgressBar &progress);
    void writePrinters(DemoSink &sink, ProgressBar &progress);
    void writeSessions(DemoSink &sink, ProgressBar &progress);
    void writeService(DemoSink &sink, ProgressBar &progress);

    // Calls row(seconds since the first day's midnight) count times, in time order.
    template <typename Row>
    void forEachTime(qint64 count, ProgressBar &progress, Row row);
    // Count split by weights into parts that add up to it exactly.
    static std::vector<qint64> apportion(qint64 count, const std::vector<double> &weights);
    // Weights of the day's half hours, cut off at limit (seconds after midnight).
    static std::vector<double> slotWeights(int limit);
    // "YYYY-MM-DD HH:MM:SS" of a time counted from the first day's midnight.
    void stamp(char *out, qint64 seconds) const;
    // End of an interval that began at start: null when it lasts past now (still open) or,
    // rarely, when the writer lost it.
    bool endOf(qint64 start, double meanSeconds, int minSeconds, double lostShare, qint64 &end);

    const Workstation &pickWorkstation();
    int pickUser(const Workstation &workstation);

    Options m_options;
    LogCounts m_counts;
    DemoRandom m_random;
    qint64 m_rowsDone{0};

    std::vector<QByteArray> m_dayPrefix;     // "YYYY-MM-DD " of each day
    std::vector<double> m_dayWeight;
    int m_lastDayLimit{secondsPerDay};       // the last day ends now
    qint64 m_nowSeconds{0};

    std::vector<Workstation> m_workstations;
    std::vector<double> m_workstationCumulative;
    std::vector<qint64> m_groupIds;
    std::vector<QByteArray> m_users;
    std::vector<double> m_domainCumulative;
    std::vector<QByteArray> m_domains;
    std::vector<std::vector<QByteArray>> m_urls;  // per domain, the front page first
    std::vector<double> m_urlCumulative;
    std::vector<double> m_appCumulative;
    std::vector<QByteArray> m_appNames;
    std::vector<QByteArray> m_appPaths;
    std::vector<double> m_windowCumulative;
    std::vector<QByteArray> m_windowTitles;
    std::vector<QByteArray> m_printers;       // per group, then the shared PDF printer
    std::vector<double> m_documentCumulative;
    std::vector<QByteArray> m_documents;
};

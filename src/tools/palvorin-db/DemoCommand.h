#pragma once

#include <QStringList>

class DemoSink;

// palvorin-db demo: groups, workstations, a second operator and activity logs in a
// created database, in one transaction.
class DemoCommand
{
public:
    static int run(const QStringList &arguments);

    static constexpr int defaultDays = 30;
    static constexpr int maxDays = 3650;
    static constexpr qint64 defaultLogRows = 100000;
    static constexpr qint64 maxLogRows = 1000000000;

private:
    // Refuses a database that already holds workstations, groups or the demo operator.
    static void checkEmpty(DemoSink &sink);
};

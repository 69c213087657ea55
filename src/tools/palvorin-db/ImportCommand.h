#pragma once

#include <QStringList>

// palvorin-db import squid|cups [--file DB | --pg CONNINFO] [--follow] LOGFILE: a proxy or
// print log into the activity logs, once or as a service following the growing file.
class ImportCommand
{
public:
    static int run(const QStringList &arguments);
};

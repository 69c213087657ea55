#pragma once

#include <QStringList>

// palvorin-db check: every table and column the programs bind must exist.
class CheckCommand
{
public:
    static int run(const QStringList &arguments);
};

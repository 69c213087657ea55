#pragma once

#include "db/ConnectionParams.h"

#include <QStringList>

// palvorin-reports export --report N --from YYYY-MM-DD --to YYYY-MM-DD [--order COLUMN]
//     [--dir asc|desc] --format csv|pdf --output FILE [--user NAME] [--password-file FILE]
// For scheduled use: the remembered connection of config.ini, a supervisor holding
// ACCESOINF, the report's exclusions; the rows as the grid shows them. Errors: one line on
// stderr and a non-zero exit (2 bad arguments, 3 login refused, 1 anything else).
class ExportCommand
{
public:
    static int main(int argc, char **argv);
    // Runs with the arguments after "export"; writes the error line itself.
    static int run(const QStringList &arguments);
    // The connection the login dialog would offer first (throws std::runtime_error).
    static ConnectionParams rememberedConnection();
};

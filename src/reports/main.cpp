/*
 * Chooses the program's mode from the command line. An "export" first argument hands everything to
 * ExportCommand, and any help flag prints the usage text and exits 0. Otherwise the reports window
 * opens under the application object and runs until it closes.
 */
#include "ExportCommand.h"
#include "TFrmlistados.h"

#include "ui/PalvorinApplication.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

namespace {

// Scans every argument after the program name, so a help flag counts wherever it appears, even
// after other options.
bool asksForHelp(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "-?") == 0
            || std::strcmp(argv[i], "--help-all") == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Checked before the help flags so that "export --help" reaches the export command's own help
    // instead of this general usage.
    if (argc > 1 && std::strcmp(argv[1], "export") == 0)
        return ExportCommand::main(argc, argv);
    // Help is text: no window, no display needed.
    if (asksForHelp(argc, argv)) {
        std::fputs("Usage: palvorin-reports\n"
                   "       palvorin-reports export --report N --from YYYY-MM-DD --to YYYY-MM-DD --format csv|pdf\n"
                   "                               --output FILE [--order COLUMN] [--dir asc|desc]\n"
                   "                               [--user NAME] [--password-file FILE]\n"
                   "\n"
                   "Without arguments, opens the reports window \"Listados e informes\" (it needs a graphical\n"
                   "session). \"export\" writes one report as CSV or PDF with the connection remembered in\n"
                   "config.ini, without a window; \"palvorin-reports export --help\" explains its options.\n",
                   stdout);
        return 0;
    }

    // The application object has to exist before any widget is created; exec runs the event loop
    // and returns the exit code.
    PalvorinApplication app(argc, argv, QStringLiteral("Listados e informes"));
    TFrmlistados window;
    window.show();
    return app.exec();
}

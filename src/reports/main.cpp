#include "ExportCommand.h"
#include "TFrmlistados.h"

#include "ui/PalvorinApplication.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstring>

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "export") == 0)
        return ExportCommand::main(argc, argv);

    PalvorinApplication app(argc, argv, QStringLiteral("Listados e informes"));
    TFrmlistados window;
    window.show();
    return app.exec();
}

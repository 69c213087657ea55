/*
 * Starts the application under its name and shows the main VNC window until its event loop ends.
 */
#include "TFrmMainVNC.h"

#include "ui/PalvorinApplication.h"

int main(int argc, char **argv)
{
    PalvorinApplication app(argc, argv, QStringLiteral("Kavrelo"));
    TFrmMainVNC window;
    window.show();
    return app.exec();
}

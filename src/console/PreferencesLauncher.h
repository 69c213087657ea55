#pragma once

#include <QString>
#include <functional>

class DbConnection;
class QWidget;

// "Preferencias...": the preferences window with the configuration permission check, the
// operators dialog and the language options, shown modally and freed when it closes. The
// language options it creates stay with the owner given here for the rest of the run.
class PreferencesLauncher
{
public:
    struct Hooks
    {
        std::function<QString()> supervisor;       // the current supervisor, read at each check
        std::function<void(int)> languageChosen;   // stored in config.ini: switch the console
        std::function<void()> catalogueChanged;    // the language files were rewritten
        std::function<void()> accepted;            // "Aceptar": rebuild the action bars
    };

    static void open(QWidget *owner, DbConnection &connection, int language, const Hooks &hooks);
};

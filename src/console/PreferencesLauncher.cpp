/*
 * Builds the preferences window on the stack, gives it the language, the options owner, a
 * permission check and an operators dialog, connects whichever hooks are set, and runs it modally;
 * the window is destroyed when open returns.
 */
#include "PreferencesLauncher.h"

#include "PermissionCheck.h"
#include "TFrmConsola.h"
#include "TFrmSupervisores.h"
#include "lang/WindowLanguage.h"

void PreferencesLauncher::open(QWidget *owner, DbConnection &connection, int language, const Hooks &hooks)
{
    TFrmConsola consola(owner);
    consola.language()->setLanguage(language);
    consola.setOptionsOwner(owner);
    // The connection is captured by reference, which holds because the window lives only for this
    // call; the supervisor hook is copied in and called at each check.
    consola.setPermissionCheck([&connection, supervisor = hooks.supervisor](QWidget *window) {
        return PermissionCheck(connection, supervisor, window).comprobar_permiso_configuracion();
    });
    consola.setOperatorsDialog([&connection](QWidget *parent, int active) {
        TFrmSupervisores supervisores(connection, active, parent);
        supervisores.exec();
    });
    if (hooks.accepted)
        consola.setOnAccepted(hooks.accepted);
    if (hooks.languageChosen)
        QObject::connect(&consola, &TFrmConsola::languageChosen, &consola, hooks.languageChosen);
    if (hooks.catalogueChanged)
        QObject::connect(&consola, &TFrmConsola::catalogueChanged, &consola, hooks.catalogueChanged);
    consola.exec();
}

/*
 * Registers the actions_icons resource once, however often initActionsResources is called.
 */
#include "ActionsResources.h"

#include <QtGlobal>

static void registerActionIcons()
{
    Q_INIT_RESOURCE(actions_icons);
}

void initActionsResources()
{
    // A function-local static is initialised once, so later calls only read it.
    static const bool once = [] { registerActionIcons(); return true; }();
    Q_UNUSED(once);
}

#pragma once

// Registers the pictures of the action dialogs (a resource of a static library is linked in
// only when something refers to it).
void initActionsResources();

/*
 * Defines the lcConsoleUi logging category, named palvorin.console.ui.
 */
#include "ConsoleLog.h"

Q_LOGGING_CATEGORY(lcConsoleUi, "palvorin.console.ui")

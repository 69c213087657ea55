/*
 * Defines the lcActions logging category, named palvorin.actions.
 */
#include "ActionsLog.h"

Q_LOGGING_CATEGORY(lcActions, "palvorin.actions")

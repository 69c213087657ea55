/*
 * Defines the logging category behind the database layer's warnings.
 */
#include "DbLog.h"

Q_LOGGING_CATEGORY(lcDb, "palvorin.db")

/*
 * Defines the logging category that the language windows log their warnings under.
 */
#include "LanguagesLog.h"

Q_LOGGING_CATEGORY(lcLanguages, "palvorin.languages")

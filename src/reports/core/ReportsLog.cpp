/*
 * Defines the reports' logging category, which ReportsLog.h declares for other files.
 */
#include "ReportsLog.h"

Q_LOGGING_CATEGORY(lcReports, "palvorin.reports")

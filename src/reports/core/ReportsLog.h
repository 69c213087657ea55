#pragma once

#include <QLoggingCategory>

// The reports: runs, filters, exports and the reports window.
Q_DECLARE_LOGGING_CATEGORY(lcReports)

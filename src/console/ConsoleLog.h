#pragma once

#include <QLoggingCategory>

// The console window's log: failures it absorbs and reports to the supervisor.
Q_DECLARE_LOGGING_CATEGORY(lcConsole)

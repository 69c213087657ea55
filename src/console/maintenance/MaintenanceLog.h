#pragma once

#include <QLoggingCategory>

// Workstation, group and operator maintenance.
Q_DECLARE_LOGGING_CATEGORY(lcMaintenance)

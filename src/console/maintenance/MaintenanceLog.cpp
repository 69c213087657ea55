/*
 * Defines the logging category that the maintenance code writes its warnings and notes to.
 */
#include "MaintenanceLog.h"

Q_LOGGING_CATEGORY(lcMaintenance, "palvorin.maintenance")

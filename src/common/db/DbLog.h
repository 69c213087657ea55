#pragma once

#include <QLoggingCategory>

// The database layer: connections, transactions, schema checks and the stores built on them.
Q_DECLARE_LOGGING_CATEGORY(lcDb)

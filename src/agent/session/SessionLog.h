#pragma once

#include <QLoggingCategory>

// The session helper's logging category (its link to the service, its window).
Q_DECLARE_LOGGING_CATEGORY(lcSession)

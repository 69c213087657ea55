#pragma once

#include <QLoggingCategory>

// Configuration files: config.ini, flags.ini and the INI readers.
Q_DECLARE_LOGGING_CATEGORY(lcConfig)

#pragma once

#include <QLoggingCategory>

// The language catalogue and its windows.
Q_DECLARE_LOGGING_CATEGORY(lcLanguages)

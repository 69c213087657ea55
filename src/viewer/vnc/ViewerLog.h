#pragma once

#include <QLoggingCategory>

// The viewer's logging category (connections, windows, stored passwords).
Q_DECLARE_LOGGING_CATEGORY(lcViewer)

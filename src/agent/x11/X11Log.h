#pragma once

#include <QLoggingCategory>

// The X11 active-window reader's logging category.
Q_DECLARE_LOGGING_CATEGORY(lcX11)

#pragma once

#include <QLoggingCategory>

// The Wayland active-toplevel reader's logging category.
Q_DECLARE_LOGGING_CATEGORY(lcWayland)

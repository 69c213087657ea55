#pragma once

#include <QLoggingCategory>

// Failures of the agent link that are absorbed rather than shown.
Q_DECLARE_LOGGING_CATEGORY(lcAgentLink)

#pragma once

#include <QLoggingCategory>

// The console's user interface: failures the window absorbs and reports to the supervisor.
// The agent link logs under palvorin.agentlink (AgentLinkLog.h).
Q_DECLARE_LOGGING_CATEGORY(lcConsoleUi)

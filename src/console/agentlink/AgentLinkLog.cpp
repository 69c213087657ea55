/*
 * Defines the logging category under which the agent link logs the failures it absorbs.
 */
#include "AgentLinkLog.h"

Q_LOGGING_CATEGORY(lcAgentLink, "palvorin.agentlink")

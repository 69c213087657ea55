#include "AgentLog.h"

Q_LOGGING_CATEGORY(lcAgent, "palvorin.agent")

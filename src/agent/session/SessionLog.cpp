#include "SessionLog.h"

Q_LOGGING_CATEGORY(lcSession, "palvorin.agent.session")

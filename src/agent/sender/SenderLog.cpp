#include "SenderLog.h"

Q_LOGGING_CATEGORY(lcSender, "palvorin.agent.sender")

/*
 * Defines the logging category that the network operations use for their warnings.
 */
#include "NetOpsLog.h"

Q_LOGGING_CATEGORY(lcNetOps, "palvorin.netops")

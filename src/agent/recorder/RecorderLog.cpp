#include "RecorderLog.h"

Q_LOGGING_CATEGORY(lcRecorder, "palvorin.agent.recorder")

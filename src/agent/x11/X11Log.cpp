#include "X11Log.h"

Q_LOGGING_CATEGORY(lcX11, "palvorin.agent.x11")

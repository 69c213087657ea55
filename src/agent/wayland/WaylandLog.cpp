#include "WaylandLog.h"

Q_LOGGING_CATEGORY(lcWayland, "palvorin.agent.wayland")

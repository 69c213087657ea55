#pragma once

#include "Log.h"

// The activity recording's logging category.
inline constexpr LogCategory lcRecorder{"palvorin.agent.recorder"};

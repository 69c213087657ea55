#pragma once

#include "Log.h"

// The service's logging category.
inline constexpr LogCategory lcAgent{"palvorin.agent"};

#include "NetworkProvider.h"

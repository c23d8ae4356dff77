#pragma once
// The data directory lives in engine/core; this header keeps the app-level include path.
#include "engine/core/DataDirectory.h"

#pragma once
// Host results live in the host layer (host/HostResult.h).
#include "host/HostResult.h"

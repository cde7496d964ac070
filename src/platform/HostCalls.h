#pragma once
// The fault seam is the host layer's door (host/HostCalls.h).
#include "host/HostCalls.h"

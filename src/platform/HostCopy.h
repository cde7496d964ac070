#pragma once
// The copy of one host file lives in the host layer (host/HostCopy.h).
#include "host/HostCopy.h"

#pragma once
// The trash lives in the host layer (host/Trash.h).
#include "host/Trash.h"

#pragma once
#include "host/Scoped.h"

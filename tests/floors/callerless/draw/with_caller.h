#pragma once
// The draw run writing its lines through the caller's console, as if it had a caller.
#include "caller/door_output.h"

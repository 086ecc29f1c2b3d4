#pragma once
// A screen reaching past the contract to the caller's line driver.
#include "caller_line/serial_line_driver.h"

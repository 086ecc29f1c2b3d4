#pragma once
// Numbers to and from text.

#include <cstdint>
#include <string>
#include <string_view>

// Spaces, optional sign, then decimal digits or "$" and hex digits; anything else, or a
// value outside the signed 32-bit range, gives 0.
int32_t ParseNumber(std::string_view text);

// Plain decimal: no padding, no leading zeros, "-" in front of negative values.
std::string DecimalText(int64_t value);

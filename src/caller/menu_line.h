#pragma once
// The door's menu markup: a key or value in brackets, white and yellow, and the text after
// it in cyan.

#include <string>
#include <string_view>

// "[x]", leaving the colour at cyan for what follows.
std::string Bracketed(std::string_view inside);

// "[x] label".
std::string MenuLine(std::string_view key, std::string_view label);

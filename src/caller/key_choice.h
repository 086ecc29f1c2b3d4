#pragma once
// Waiting for one of the keys a prompt offers. Each screen says how a typed letter is folded
// before it is compared, since the screens differ: a key that is not offered is ignored
// without echo, and the wait goes on.

#include <cstdint>
#include <optional>
#include <string_view>

struct Caller;

enum class KeyFold { kNone, kUpper, kLower };

// The key folded as `fold` says, when it is one of `offered`; NUL is never offered.
std::optional<char> ChosenKey(uint8_t key, std::string_view offered, KeyFold fold);

// Returns the folded key; caller.session.lastKey keeps it as typed, for the echo.
char WaitChoice(Caller& caller, std::string_view offered, KeyFold fold);

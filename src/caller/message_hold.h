#pragma once
// A one-line message before the door ends ("not set up", "busy", "not available"): a BBS
// that redraws its menu the instant the door exits would wipe it unread.

struct Caller;

inline constexpr int kMessageHoldMs = 3000;

// Keeps the line on screen for a few seconds, or until the caller or the sysop presses a
// key, or the caller is gone. The key is not the door's any more: it is left unread.
void HoldMessage(Caller& caller);

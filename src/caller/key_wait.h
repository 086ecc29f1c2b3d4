#pragma once
// The key wait: one loop serves the caller and the sysop's keyboard, keeps the session
// clock, the idle limit and the carrier watch, and gives the sysop his keys. It never
// spins: when a pass finds nothing it idles until input or the next clock minute.

#include <cstdint>
#include <string>

struct Caller;

// Returns with the key in caller.session.lastKey; may end the run (5, 10) instead.
void WaitKey(Caller& caller);
void MinuteTick(Caller& caller);
// The key wait's watch while the session waits on something other than a key (another
// node's lock): the minute tick, the carrier and the sysop's extended keys, which may end
// the run as in a key wait. No key is delivered: the caller's stay in the line's buffer,
// and a plain local key is dropped.
void WatchSessionWithoutKeys(Caller& caller);
void EchoKey(Caller& caller);
std::string ReadLine(Caller& caller, int16_t maximumLength);
void PressEnter(Caller& caller);

#pragma once
// What the caller reads while his session waits for another node's lock.

#include "data/game_lock.h"

struct Door;

// "Please wait..." once after half a second, however many locks the section waits for; a
// plain line before a run that waited a minute ends. While it waits, the session's carrier,
// time and sysop keys are watched as in a key wait.
LockTalk CallerLockTalk(Door& door);

#pragma once
// The first step of every draw run: keep only the tickets that still matter to someone
// (not yet drawn, or drawn and not yet reviewed), in their order. TICKETS.DAT is replaced
// in one step, so a crash leaves either the old file or the new one.

#include <cstdint>

#include "platform/platform.h"

// Returns how many tickets were removed.
int64_t PurgeTickets(Platform& platform);

#pragma once
// The first step of every draw run: keep only the tickets that still matter to someone.

#include "platform/platform.h"

void PurgeTickets(Platform& platform);

#pragma once

struct Door;

// The draw schedule and the raffle tickets sold so far, as held in memory; ends with the
// Enter prompt.
void ShowInformation(Door& door);

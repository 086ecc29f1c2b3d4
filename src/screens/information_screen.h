#pragma once
// The information screen: when each game is drawn, and how far the raffles have sold.

struct Door;

// The draw schedule and the raffle tickets sold so far, as held in memory; ends with the
// Enter prompt.
void ShowInformation(Door& door);

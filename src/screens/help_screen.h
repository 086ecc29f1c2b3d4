#pragma once
// The help screen: a few lines on what buying, reviewing, the account status and the
// transfer of winnings do.

struct Door;

// What each main-menu choice does; ends with the Enter prompt.
void ShowHelp(Door& door);

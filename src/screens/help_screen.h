#pragma once

struct Door;

// What each main-menu choice does; ends with the Enter prompt.
void ShowHelp(Door& door);

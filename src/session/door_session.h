#pragma once
// The door run: drop file, port, banner, account binding, main menu, back to the BBS.

struct Door;

[[noreturn]] void DoorSession(Door& door);
void ShowBanner(Door& door);

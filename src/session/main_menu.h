#pragma once
// The main menu: one key for each screen of the door (purchase, review, information,
// account status, transfer, help) and Q to leave.

struct Door;

// The hub of the door: redrawn after every screen, returns when the caller quits.
void MainMenu(Door& door);

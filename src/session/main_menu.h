#pragma once

struct Door;

// The hub of the door: redrawn after every screen, returns when the caller quits.
void MainMenu(Door& door);

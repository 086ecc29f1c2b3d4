#pragma once
// The sysop's status bar on row 24: caller name and minutes left. Local console only.

struct Door;

void DrawStatusLine(Door& door);

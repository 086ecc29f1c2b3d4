#pragma once
// The sysop's status bar on row 24: caller name and minutes left. Local console only.

struct Caller;

void DrawStatusLine(Caller& caller);

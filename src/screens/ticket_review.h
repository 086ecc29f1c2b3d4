#pragma once
// The ticket review: the caller's tickets with their results, a page at a time. Seeing a
// result is what settles it: a losing ticket is marked seen, a winning one is credited.

struct Door;

void ReviewTickets(Door& door);

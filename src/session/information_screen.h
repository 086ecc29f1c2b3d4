/*
 * Declares the draw days and raffle sales screen.
 */
#pragma once

struct Door;

void ShowInformation(Door& door);

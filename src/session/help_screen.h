/*
 * Declares the help screen that the main menu opens with H.
 */
#pragma once

struct Door;

void ShowHelp(Door& door);

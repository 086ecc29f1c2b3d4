#pragma once
// The sysop's configuration dialog on the local console; writes ZGAME.CFG and ends the run.

struct Door;

[[noreturn]] void ConfigureGames(Door& door);

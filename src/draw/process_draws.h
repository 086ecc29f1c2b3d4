#pragma once
// The nightly draw run.

struct Door;

void ProcessDraws(Door& door);

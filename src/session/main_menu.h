#pragma once

struct Door;

void MainMenu(Door& door);

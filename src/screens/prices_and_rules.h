#pragma once

struct Door;

void ShowPrices(Door& door);
void ShowGameRules(Door& door);

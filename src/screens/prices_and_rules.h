#pragma once
// The two help pages of the purchase menu: each game's price and prize as configured now,
// and the rules of the three games in plain words.

struct Door;

void ShowPrices(Door& door);
void ShowGameRules(Door& door);

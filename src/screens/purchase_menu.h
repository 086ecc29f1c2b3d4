#pragma once

#include <cstdint>

struct Door;

void PurchaseMenu(Door& door);
// Lets the caller choose `count` digits into door.ticket.numbers, until he confirms them.
void ChooseNumbers(Door& door, uint8_t count);

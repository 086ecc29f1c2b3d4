#pragma once
// The purchase menu: the caller picks a game and a period, then his digits; the sale
// itself is one transaction in data/ticket_sale.h, so nothing here writes a file.

#include <cstdint>

struct Door;

void PurchaseMenu(Door& door);
// Lets the caller choose `count` digits into door.ticket.numbers, until he confirms them.
void ChooseNumbers(Door& door, uint8_t count);

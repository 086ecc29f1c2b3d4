#pragma once

struct Door;

void ReviewTickets(Door& door);

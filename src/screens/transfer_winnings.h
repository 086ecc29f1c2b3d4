#pragma once

struct Door;

void TransferWinnings(Door& door);

#pragma once
// The transfer of winnings: moves minutes and KBytes from the lottery account to the
// bank door's account, within the most the bank lets the caller's security level hold.

struct Door;

void TransferWinnings(Door& door);

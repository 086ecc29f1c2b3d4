#pragma once
// Who the caller is to the lottery: his record in the bank door's DEPOSIT.DAT, which holds
// the minutes and kilobytes he pays with, and his own in USERDATA.DAT, made on his first
// visit. Both are found by his name as the drop file gives it.

struct Door;

// Binds the caller to his bank account and lottery account, or ends the run (exit 0):
// DEPOSIT.DAT missing, or no bank account of his in it.
void BindAccount(Door& door);

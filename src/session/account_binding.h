#pragma once

struct Door;

// Binds the caller to his bank account and lottery account, or ends the run (exit 0):
// DEPOSIT.DAT missing, or no bank account of his in it.
void BindAccount(Door& door);

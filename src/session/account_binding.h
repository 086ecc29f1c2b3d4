#pragma once

struct Door;

// Binds the caller to his bank account and lottery account, or ends the run (exit 0).
void BindAccount(Door& door);

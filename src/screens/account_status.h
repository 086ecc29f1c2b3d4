#pragma once
// The account status screen: the caller's lottery balances, and what he has spent on
// tickets and won, as the session holds them; nothing is read or written.

struct Door;

void ShowAccountStatus(Door& door);

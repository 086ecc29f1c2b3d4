#pragma once

struct Door;

void ShowAccountStatus(Door& door);

#pragma once
// The console reaching sideways into the records.
#include "data/lottery_records.h"

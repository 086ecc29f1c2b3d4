#pragma once
// A helper that reaches up to a screen.
#include "session/door_session.h"

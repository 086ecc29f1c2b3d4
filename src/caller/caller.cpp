/*
 * Formats the session's 16-bit minute count as clipped decimal text.
 */
#include "caller/caller.h"

#include "util/number_text.h"
#include "util/text.h"

std::string Caller::minutesLeftText() const { return Clip(DecimalText(session.minutesLeft), 5); }

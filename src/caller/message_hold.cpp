#include "caller/message_hold.h"

#include "caller/caller.h"
#include "caller/fossil.h"
#include "machine/program_end.h"

void HoldMessage(Caller& caller) {
  Platform& platform = caller.platform;
  const uint8_t port = caller.session.commPort;
  platform.flushOutput();  // the line goes out before the wait
  const Deadline until{platform.clock.milliseconds() + kMessageHoldMs};
  try {
    while (platform.clock.milliseconds() < until.milliseconds) {
      if (port != 0 && (!FossilCarrier(platform, port) || FossilCharReady(platform, port))) return;
      if (platform.console.keyPressed()) return;
      platform.idle(until);
    }
  } catch (const ProgramEnd&) {
    // The console's input ended or Ctrl-Break came while the run was ending anyway: the
    // end already chosen stands.
  }
}

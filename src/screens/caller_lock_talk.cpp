#include "screens/caller_lock_talk.h"

#include <memory>
#include <utility>

#include "caller/door_output.h"
#include "caller/key_wait.h"
#include "door.h"

namespace {

// The line's output waits in a buffer until the door pauses or waits; a lock wait is
// neither, so the words are pushed out at once.
void SendNow(Door& door, const char* line) {
  SendLine(door, line);
  door.platform.clock.pause(0);
}

}  // namespace

// One critical section may wait for two locks (the game lock, then the caller's bank
// record); the caller is told once.
LockTalk CallerLockTalk(Door& door) {
  auto told = std::make_shared<bool>(false);
  return LockTalk{
      [&door, told] {
        if (!std::exchange(*told, true)) SendNow(door, "Please wait...");
      },
      [&door] { SendNow(door, "The lottery is busy on another node.  Please try again later."); },
      [&door] { WatchSessionWithoutKeys(door); },
  };
}

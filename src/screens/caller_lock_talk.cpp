#include "screens/caller_lock_talk.h"

#include <memory>
#include <utility>

#include "caller/door_output.h"
#include "caller/key_wait.h"
#include "door.h"

namespace {

// A lock wait neither pauses nor idles, which is when output goes out: it is sent at once.
void SendNow(Door& door, const char* line) {
  SendLine(door, line);
  door.platform.flushOutput();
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

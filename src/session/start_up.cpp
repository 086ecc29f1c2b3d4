#include "session/start_up.h"

#include <array>
#include <string>

#include "config/configure_games.h"
#include "data/config_store.h"
#include "data/counters_store.h"
#include "data/door_files.h"
#include "data/door_log.h"
#include "data/game_lock.h"
#include "data/lottery_records.h"
#include "data/ticket_store.h"
#include "door.h"
#include "draw/process_draws.h"
#include "machine/program_end.h"
#include "session/door_session.h"
#include "session/run_choice.h"
#include "util/text.h"

void StartUp(Door& door, std::string_view firstArgument) {
  const RunMode mode = AskedRunMode(firstArgument);
  // A caller the BBS handed over to a door not set up yet: turned away, nothing made.
  if (mode == RunMode::kDoor && door.handOver.fromBbs && !FileExists(kConfigFile)) RefuseUnconfigured(door);
  door.config = GameConfig{};
  // No line is open yet: a wait for another node's lock is for the sysop's log alone.
  const LockTalk talk = SysopLockTalk(door.platform);
  {
    GameLock lock(door.platform, talk);
    CreateTicketsFileIfMissing();
    if (FileExists(kConfigFile)) door.config = LoadConfig();
  }

  if (mode == RunMode::kDraw) {
    LogEvent("start");
    const DrawTally tally = ProcessDraws(door.platform, door.config);
    LogEvent("finished: " + std::to_string(tally.purged) + " tickets purged, " + std::to_string(tally.evaluated()) +
             " tickets evaluated, " + std::to_string(tally.won()) + " winners");
    if (!FileExists(kConfigFile)) {
      // Drawn on the default days at no price: the sysop has yet to run "zgame /C".
      const std::string note = "The lottery is not configured (no ZGAME.CFG): drawn on the default days.";
      door.platform.console.writePlain(note);
      door.platform.console.writeLineEnd();
      LogEvent(note);
    }
    throw ProgramEnd{exit_code::kNormal, "draw done"};
  }

  {
    GameLock lock(door.platform, talk, GameLock::Counters::kCreateWhenMissing);
    door.counters = LoadOrCreateCounters(lock.createdCounters());
  }
  // The door without ZGAME.CFG: the dialog, as RunModeFor foresaw, once no caller is there.
  if (!FileExists(kConfigFile) && mode == RunMode::kDoor) {
    if (door.handOver.fromBbs) RefuseUnconfigured(door);
    SendRemoteCallerBack(door);
    SetDoorLogMode(RunModeName(RunMode::kConfigure));
  }
  if (!FileExists(kConfigFile) || mode == RunMode::kConfigure) ConfigureGames(door);
  DoorSession(door);
}

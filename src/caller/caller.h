#pragma once
// The caller as the console side sees him: the machine the session runs on and the state of
// the session. The door's records are not the console's business; a Door is a Caller with
// those records besides, so every screen hands its Door to the console as it is.

#include <cstdint>
#include <string>

#include "machine/platform.h"

struct SessionState {
  uint8_t commPort = 0;  // 0: local session, no remote caller
  bool ansi = false;
  std::string callerName;  // at most 35 characters
  int16_t minutesLeft = 0;
  int16_t idleMinutes = 0;
  uint16_t lastClockMinute = 0;
  uint8_t lastKey = 0;
  bool keyFromLocalKeyboard = false;
  int32_t securityLevel = 0;
};

struct Caller {
  explicit Caller(Platform& platform) : platform(platform) {}

  Platform& platform;
  SessionState session;

  // The minutes left as the status line and the menu prompts show them, at most 5 characters.
  std::string minutesLeftText() const;
};

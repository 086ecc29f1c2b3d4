#pragma once
// The real machine: the caller's line on the standard streams, the sysop's terminal (or a
// log when stdout is a file or pipe), the system clock and the operating system's entropy.

#include <cstdint>
#include <memory>

#include "machine/platform.h"
#include "machine/program_end.h"
#include "machine/run_mode.h"

class RealPlatform {
 public:
  explicit RealPlatform(RunMode mode);
  // How long output may wait on a caller who does not read before he counts as gone; the
  // shipped door uses the idle limit, test builds a shorter one.
  RealPlatform(RunMode mode, int64_t outputStallLimitMs);
  ~RealPlatform();
  RealPlatform(const RealPlatform&) = delete;
  RealPlatform& operator=(const RealPlatform&) = delete;

  Platform& platform();
  // Flushes the line and the display, restores the terminal, and hands the sysop's
  // local-only notes to standard error (unless that is the caller's line).
  void finish();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

#pragma once
// WINNERS.LOG: a text log of every winner, created with its header on first use.

#include <string>
#include <cstdint>
#include <string_view>

#include "host/file_system.h"
#include "data/door_files.h"
#include "machine/platform.h"

// Appends the line and CR LF; the line is on disk when this returns.
void LogWinner(Clock& clock, std::string_view line);

// WINNERS.LOG for a run that logs many winners: the file is found and opened once, at the
// run's first line, and the lines are gathered and appended in batches, each batch whole or
// not at all. A log removed while the run holds it open is not made again.
class WinnersLog {
 public:
  explicit WinnersLog(Clock& clock) : clock_(clock) {}

  // The line and CR LF join the batch. The first line creates the file with its header
  // when it is missing, at that moment, as LogWinner would.
  void add(std::string_view line);
  // The batch goes to the end of the file; it is there when this returns.
  void write();
  void close();  // verified; nothing is left unwritten

 private:
  Clock& clock_;
  DosFile file_;
  std::string batch_;
};
// WINNERS.LOG's length in bytes; -1 when there is none.
int64_t WinnersLogLength();
// Cuts WINNERS.LOG back to `length` bytes (-1: removes it), so the lines written after that
// length are gone; a shorter log is left as it is.
void CutWinnersLogBack(int64_t length);

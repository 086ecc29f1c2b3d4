// A test build of the door whose locks hold nothing: every node goes straight into its
// critical sections as if it were alone. The tests of several nodes at once run it to show
// that their checks find what the locks prevent. It is built with the tests only; the
// shipped zgame has no way to run without its locks.

#include <string>
#include <vector>

#include "session/program_run.h"

namespace {

class NoLocks : public FileLocks {
 public:
  bool lock(DosFile&, int64_t, int64_t, const LockWait&) override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
  NoLocks none;
  ProgramStandIns standIns;
  standIns.locks = &none;
  return RunProgram(std::vector<std::string>(argv + 1, argv + argc), standIns);
}

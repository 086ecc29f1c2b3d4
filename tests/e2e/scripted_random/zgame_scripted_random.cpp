// A test build of the door whose random source plays the numbers listed in the environment
// variable ZGAME_TEST_RANDOM ("0 1 2 ..."), so an end-to-end draw can be made to come out a
// chosen way. It is built with the tests only; the shipped zgame has no such input.

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "session/program_run.h"

namespace {

class EnvironmentRandom : public Random {
 public:
  EnvironmentRandom() {
    const char* script = std::getenv("ZGAME_TEST_RANDOM");
    std::istringstream in(script != nullptr ? script : "");
    for (uint32_t value = 0; in >> value;) values_.push_back(value);
  }

  uint32_t random(uint32_t n) override {
    if (next_ >= values_.size() || values_[next_] >= n) {
      std::fprintf(stderr, "zgame-scripted-random: no scripted value below %u left\n", n);
      std::exit(99);
    }
    return values_[next_++];
  }

 private:
  std::vector<uint32_t> values_;
  size_t next_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  EnvironmentRandom random;
  ProgramStandIns standIns;
  standIns.random = &random;
  return RunProgram(std::vector<std::string>(argv + 1, argv + argc), standIns);
}

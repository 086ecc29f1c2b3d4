#pragma once
// A whole machine for in-process tests: a clock that only moves when the program waits or
// pauses, a scripted serial line, a scripted local keyboard, a scripted random source, and
// the real screen model as the local console, which keeps the sysop's notes too. Waits jump
// straight to the next scripted event, so a four-minute idle time-out takes microseconds;
// an explicit flush of output is recorded rather than done.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "door.h"
#include "machine/platform.h"
#include "sysop_terminal/screen_console.h"

class FakeClock : public Clock {
 public:
  // Starts at 7 March 1996 (a Thursday), 09:05:03.
  FakeClock();
  void set(const DateTime& start);  // sets the date and time; the millisecond count goes on
  DateTime now() override;
  int64_t milliseconds() override { return elapsed_; }
  void pause(int milliseconds) override;
  // Pauses all the same; a pause that would watch its word first (`soon`) is counted.
  void pauseUnlessMoved(int milliseconds, const std::atomic<uint32_t>* word, uint32_t seen, bool soon,
                        uint32_t wakeBits) override;
  // For nodes on threads of their own that contend for real locks: a pause then also takes
  // its time for real, so a lock wait lasts as long as the holder's work and not an instant.
  void pauseInRealTime() { realPauses_ = true; }
  void advanceTo(int64_t milliseconds);
  void advance(int64_t milliseconds) { advanceTo(elapsed_ + milliseconds); }

  const std::vector<int>& pauses() const { return pauses_; }
  int watchedPauses() const { return watchedPauses_; }

 private:
  int64_t startSeconds_ = 0;  // seconds since 1970 of the date set, counted as UTC
  int64_t elapsed_ = 0;
  int64_t elapsedAtSet_ = 0;
  std::vector<int> pauses_;
  int watchedPauses_ = 0;
  bool realPauses_ = false;
};

// The serial line as a FOSSIL driver. Records every register block it is handed.
class FakeLine : public FossilDriver {
 public:
  explicit FakeLine(FakeClock& clock) : clock_(clock) {}

  void interrupt14(Registers& registers) override;

  // Script: the caller's bytes arrive `afterMs` after the previous scripted event.
  FakeLine& type(std::string_view bytes, int64_t afterMs = 0);
  // Script: the carrier drops `afterMs` after the previous scripted event.
  FakeLine& dropCarrier(int64_t afterMs = 0);

  bool driverLoaded = true;
  // -1: the carrier never drops on a hang-up; 0: it drops with DTR; n: after the nth ATH0.
  int hangUpAfterAttempts = 0;

  const std::vector<Registers>& calls() const { return calls_; }
  const std::string& sent() const { return sent_; }  // every byte transmitted
  void clearRecords() { calls_.clear(); sent_.clear(); }
  bool carrier();
  bool dtr() const { return dtr_; }
  std::optional<int64_t> nextEventTime() const;

 private:
  struct Event {
    int64_t at;
    std::string bytes;
    bool dropCarrier;
  };
  void deliverDueEvents();

  FakeClock& clock_;
  std::deque<Event> script_;
  int64_t lastScripted_ = 0;
  std::deque<uint8_t> received_;
  bool carrier_ = true;
  bool dtr_ = true;
  int athSent_ = 0;
  std::vector<Registers> calls_;
  std::string sent_;
};

class ScriptedKeyboard : public Keyboard {
 public:
  explicit ScriptedKeyboard(FakeClock& clock) : clock_(clock) {}

  // Script: keys pressed `afterMs` after the previous scripted event. Extended keys are
  // written as 0 followed by the scan code, as the console delivers them.
  ScriptedKeyboard& press(std::string_view keys, int64_t afterMs = 0);
  ScriptedKeyboard& pressExtended(uint8_t scanCode, int64_t afterMs = 0);

  bool keyPressed() override;
  // Waits (moves the clock) for the next scripted key; with none left the run ends as by
  // Ctrl-Break, so a test that runs out of keys cannot hang.
  uint8_t readKey() override;
  std::optional<int64_t> nextEventTime() const;
  bool exhausted() const { return keys_.empty(); }

 private:
  struct Key {
    int64_t at;
    uint8_t code;
  };
  FakeClock& clock_;
  std::deque<Key> keys_;
  int64_t lastScripted_ = 0;
};

class ScriptedRandom : public Random {
 public:
  // Values handed out in order; each must be below the n asked for.
  void script(std::vector<uint32_t> values) { values_.insert(values_.end(), values.begin(), values.end()); }
  uint32_t random(uint32_t n) override;
  const std::vector<uint32_t>& asked() const { return asked_; }  // the n of every call

 private:
  std::deque<uint32_t> values_;
  std::vector<uint32_t> asked_;
};

class FakeIdle : public IdleWait {
 public:
  FakeIdle(FakeClock& clock, FakeLine& line, ScriptedKeyboard& keyboard)
      : clock_(clock), line_(line), keyboard_(keyboard) {}
  void idle(Deadline deadline) override;
  void flushOutput() override { flushes_.push_back({line_.sent().size(), clock_.milliseconds()}); }
  int calls() const { return calls_; }

  // An explicit flush: how many bytes the line had sent by then, and when.
  struct Flush {
    std::size_t sentBytes;
    int64_t atMs;
    bool operator==(const Flush&) const = default;
  };
  const std::vector<Flush>& flushes() const { return flushes_; }

 private:
  FakeClock& clock_;
  FakeLine& line_;
  ScriptedKeyboard& keyboard_;
  int calls_ = 0;
  std::vector<Flush> flushes_;
};

struct FakePlatform {
  FakePlatform();

  FakeClock clock;
  FakeLine line{clock};
  ScriptedKeyboard keyboard{clock};
  ScriptedRandom random;
  FakeIdle idler{clock, line, keyboard};
  ScreenConsole console;
  Platform platform{line, console, clock, random, idler, console};

  Screen& screen() { return console.screen(); }
};

// Runs `body` and returns the exit code of the ProgramEnd it throws; fails the test when
// it returns normally.
int ExitCodeOf(const std::function<void()>& body);

class HostDirectory;
class ScopedDoorDirectory;

// A fresh directory, removed with all it holds at the end, that is the door's directory
// while the object lives: DOS names resolve there, and so do the relative paths that the
// helpers below are given. The process's current directory stays where it is; Entered::kYes
// makes it the current one instead, as the door's is at run time, for the tests of names
// resolved in the current directory.
class TemporaryDirectory {
 public:
  enum class Entered { kNo, kYes };
  explicit TemporaryDirectory(Entered entered = Entered::kNo);
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  friend std::string InTestDirectory(const std::string& path);
  std::string path_;
  std::string previous_;  // the current directory before, when entered
  std::unique_ptr<HostDirectory> files_;
  std::unique_ptr<ScopedDoorDirectory> inUse_;
  TemporaryDirectory* outer_;
};

// A relative path inside the innermost TemporaryDirectory not entered; any other as it is.
std::string InTestDirectory(const std::string& path);

// Whole-file helpers for fixtures and checks; a relative path is InTestDirectory's.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool PathExists(const std::string& path);

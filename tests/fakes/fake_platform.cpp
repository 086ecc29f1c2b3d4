/*
 * Stands in for the clock, phone line, keyboard, random source and disk directory that a session
 * uses, so a test can script a run and have it play out in simulated time. Line events and keys
 * wait in queues stamped with clock times; asking the line or keyboard for its state compares the
 * front stamp with the clock. Idling jumps the clock to the next stamp or the deadline, so long
 * waits cost no real time. Temporary directories nest, and the file helpers work in the innermost
 * one.
 */
#include "fakes/fake_platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "host/file_system.h"
#include "host/host_directory.h"
#include "machine/fossil_functions.h"
#include "machine/program_end.h"

namespace {

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count as the end of the previous year, which puts the leap day last.
  // 1996-03-07 gives era 4, yoe 396, doy 6 and doe 144642, so day 4 * 146097 + 144642 - 719468 =
  // 9562.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out leap days before dividing by 365. The last day of an era, doe 146096,
  // gives (146096 - 100 + 4 - 1) / 365 = 399, where a plain division would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2));
}

}  // namespace

FakeClock::FakeClock() {
  DateTime start;
  start.year = 1996;
  start.month = 3;
  start.day = 7;
  start.hour = 9;
  start.minute = 5;
  start.second = 3;
  set(start);
}

void FakeClock::set(const DateTime& start) {
  startSeconds_ = DaysFromCivil(start.year, start.month, start.day) * 86400 + start.hour * 3600 +
                  start.minute * 60 + start.second;
  startSeconds_ = startSeconds_ * 1000 + start.hundredths * 10;  // kept in milliseconds
  // Setting the date leaves elapsed time alone, so events already scripted keep their times; now()
  // counts on from this mark.
  elapsedAtSet_ = elapsed_;
}

DateTime FakeClock::now() {
  const int64_t ms = startSeconds_ + (elapsed_ - elapsedAtSet_);
  const int64_t seconds = ms / 1000;
  const int64_t days = seconds / 86400;
  const int64_t secondOfDay = seconds % 86400;
  DateTime t;
  CivilFromDays(days, t.year, t.month, t.day);
  // Sunday is 0: day 9562 gives 9566 % 7 = 4, a Thursday.
  t.weekday = static_cast<int>((days + 4) % 7);  // 1970-01-01 was a Thursday
  t.hour = static_cast<int>(secondOfDay / 3600);
  t.minute = static_cast<int>(secondOfDay / 60 % 60);
  t.second = static_cast<int>(secondOfDay % 60);
  t.hundredths = static_cast<int>(ms % 1000 / 10);
  return t;
}

// Simulated time moves on at once; the thread really sleeps only when realPauses_ is set.
void FakeClock::pause(int milliseconds) {
  pauses_.push_back(milliseconds);
  advance(milliseconds);
  if (realPauses_ && milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void FakeClock::pauseUnlessMoved(int milliseconds, const std::atomic<uint32_t>* word, uint32_t seen, bool soon,
                                 uint32_t wakeBits) {
  if (soon) ++watchedPauses_;
  Clock::pauseUnlessMoved(milliseconds, word, seen, soon, wakeBits);
}

void FakeClock::advanceTo(int64_t milliseconds) {
  // A time already past is ignored, so the clock can't run backwards.
  if (milliseconds > elapsed_) elapsed_ = milliseconds;
}

FakeLine& FakeLine::type(std::string_view bytes, int64_t afterMs) {
  // Delays chain from the later of the last scripted event and the present. At time 0, type("a",
  // 100) then type("b", 50) arrive at 100 and 150, which keeps the queue in time order if delays
  // aren't negative.
  lastScripted_ = std::max(lastScripted_, clock_.milliseconds()) + afterMs;
  script_.push_back(Event{lastScripted_, std::string(bytes), false});
  return *this;
}

FakeLine& FakeLine::dropCarrier(int64_t afterMs) {
  lastScripted_ = std::max(lastScripted_, clock_.milliseconds()) + afterMs;
  script_.push_back(Event{lastScripted_, {}, true});
  return *this;
}

void FakeLine::deliverDueEvents() {
  // Events take effect when the line is next asked, in script order, so bytes due before a carrier
  // drop are still received.
  while (!script_.empty() && script_.front().at <= clock_.milliseconds()) {
    const Event event = script_.front();
    script_.pop_front();
    if (event.dropCarrier) {
      carrier_ = false;
    } else {
      received_.insert(received_.end(), event.bytes.begin(), event.bytes.end());
    }
  }
}

bool FakeLine::carrier() {
  deliverDueEvents();
  return carrier_;
}

std::optional<int64_t> FakeLine::nextEventTime() const {
  if (script_.empty()) return std::nullopt;
  return script_.front().at;
}

void FakeLine::interrupt14(Registers& registers) {
  calls_.push_back(registers);
  deliverDueEvents();
  switch (registers.ah()) {
    case fossil::kInitialise:
      // With no driver loaded the registers come back as they went in.
      if (driverLoaded) registers.ax = fossil::kPresent;
      break;
    case fossil::kSetLine:
      registers.ax = 0;
      break;
    case fossil::kDtr: {
      const bool raise = registers.al() == 1;
      // Lowering DTR hangs up only if it was raised and no count of hang-up attempts is set; with
      // a count, the carrier stays until enough ATH0 commands have been sent.
      if (!raise && dtr_ && hangUpAfterAttempts == 0) carrier_ = false;
      dtr_ = raise;
      registers.ax = 0;
      break;
    }
    case fossil::kStatus: {
      uint16_t status = 0;
      if (carrier_) status |= fossil::kCarrierDetect;
      if (!received_.empty()) status |= fossil::kDataReady;
      registers.ax = status;
      break;
    }
    case fossil::kTransmit: {
      sent_ += static_cast<char>(registers.al());
      // The command is recognised when its final line feed is sent, since bytes come one at a
      // time.
      if (sent_.size() >= 6 && sent_.compare(sent_.size() - 6, 6, "ATH0\r\n") == 0) {
        ++athSent_;
        if (hangUpAfterAttempts > 0 && athSent_ >= hangUpAfterAttempts) carrier_ = false;
      }
      registers.ax = fossil::kTransmitterRoom | fossil::kTransmitterEmpty;
      // Tested after the hang-up above, so the byte that completes the last needed ATH0 already
      // reports the carrier gone.
      if (carrier_) registers.ax |= fossil::kCarrierDetect;
      break;
    }
    case fossil::kReceive:
      if (received_.empty()) {
        // Fails the test and returns zero instead of hanging it.
        ADD_FAILURE() << "receive with nothing waiting would block forever";
        registers.ax = 0;
      } else {
        registers.ax = received_.front();
        received_.pop_front();
      }
      break;
    default:
      ADD_FAILURE() << "unexpected FOSSIL function " << int(registers.ah());
  }
}

ScriptedKeyboard& ScriptedKeyboard::press(std::string_view keys, int64_t afterMs) {
  lastScripted_ = std::max(lastScripted_, clock_.milliseconds()) + afterMs;
  for (unsigned char c : keys) keys_.push_back(Key{lastScripted_, c});
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::pressExtended(uint8_t scanCode, int64_t afterMs) {
  lastScripted_ = std::max(lastScripted_, clock_.milliseconds()) + afterMs;
  // An extended key is two codes, zero and then the scan code, both due at the same time so that
  // the second can be read straight after the first.
  keys_.push_back(Key{lastScripted_, 0});
  keys_.push_back(Key{lastScripted_, scanCode});
  return *this;
}

bool ScriptedKeyboard::keyPressed() { return !keys_.empty() && keys_.front().at <= clock_.milliseconds(); }

uint8_t ScriptedKeyboard::readKey() {
  // A program still reading after the script is used up is ended as by Ctrl-Break, so the test
  // can't wait forever.
  if (keys_.empty()) throw ProgramEnd{exit_code::kCtrlBreak};
  // A blocking read becomes a jump to the moment the key is pressed; a key already due leaves the
  // clock as it is.
  clock_.advanceTo(keys_.front().at);
  const uint8_t code = keys_.front().code;
  keys_.pop_front();
  return code;
}

std::optional<int64_t> ScriptedKeyboard::nextEventTime() const {
  if (keys_.empty()) return std::nullopt;
  return keys_.front().at;
}

uint32_t ScriptedRandom::random(uint32_t n) {
  // The bound is recorded even when no value is left to answer with.
  asked_.push_back(n);
  if (values_.empty()) {
    ADD_FAILURE() << "random(" << n << ") asked with no scripted value left";
    return 0;
  }
  const uint32_t value = values_.front();
  values_.pop_front();
  // An out-of-range value marks the test failed but is still returned.
  EXPECT_LT(value, n) << "scripted random value out of range";
  return value;
}

void FakeIdle::idle(Deadline deadline) {
  ++calls_;
  int64_t until = deadline.milliseconds;
  // The earliest of deadline, line event and key wins: with a deadline at 5000, a line event at
  // 1200 and a key at 900, the clock goes to 900. Something already due leaves it where it is.
  if (auto t = line_.nextEventTime()) until = std::min(until, *t);
  if (auto t = keyboard_.nextEventTime()) until = std::min(until, *t);
  clock_.advanceTo(until);
}

FakePlatform::FakePlatform() { console.setKeyboard(&keyboard); }

// Turns the ProgramEnd exception into its exit code. Other exceptions pass through, and a body
// that simply returns fails the test and gives -1.
int ExitCodeOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramEnd& end) {
    return end.code;
  }
  ADD_FAILURE() << "the run did not end";
  return -1;
}

namespace {

// Top of a stack linked through outer_; directories must therefore be destroyed in the reverse
// order of their creation.
TemporaryDirectory* innermostDirectory = nullptr;

}  // namespace

TemporaryDirectory::TemporaryDirectory(Entered entered) : outer_(innermostDirectory) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zgame-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  if (entered == Entered::kYes) {
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
  }
  files_ = std::make_unique<HostDirectory>(entered == Entered::kYes ? std::string() : path_);
  inUse_ = std::make_unique<ScopedDoorDirectory>(*files_);
  innermostDirectory = this;
}

TemporaryDirectory::~TemporaryDirectory() {
  innermostDirectory = outer_;
  // inUse_ was built on *files_, so it is let go first. The working directory is then restored
  // before the tree is removed.
  inUse_.reset();
  std::error_code ignored;
  if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
  // A test may have taken away its own rights to the directory; without them its contents couldn't
  // be deleted.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string InTestDirectory(const std::string& path) {
  const TemporaryDirectory* directory = innermostDirectory;
  // With an entered directory, relative paths already lead there. Otherwise "a.dat" becomes path_
  // + "/a.dat", while absolute and empty paths stay as given.
  if (directory == nullptr || !directory->previous_.empty() || path.empty() || path.front() == '/') return path;
  return directory->path_ + "/" + path;
}

// A file that can't be opened gives an empty vector, the same as an empty file; PathExists() tells
// a missing one apart.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(InTestDirectory(path), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(InTestDirectory(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool PathExists(const std::string& path) { return std::filesystem::exists(InTestDirectory(path)); }

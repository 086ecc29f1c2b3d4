#pragma once
// The machine underneath, as the rest of the program sees it. Everything above real_machine/
// reaches the line, the sysop's console, the clock and the random source only through these
// interfaces, which is what lets a test run a whole door session on a fake machine.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "machine/file_locks.h"

// A FOSSIL register block. All registers are 0 unless a call sets them.
struct Registers {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;

  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t al() const { return static_cast<uint8_t>(ax & 0xFF); }
  void setAh(uint8_t v) { ax = static_cast<uint16_t>((v << 8) | (ax & 0xFF)); }
  void setAl(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
};

// A point in time on the clock's millisecond count.
struct Deadline {
  int64_t milliseconds = 0;
};

// The serial driver: one entry, as software interrupt 14h.
class FossilDriver {
 public:
  virtual ~FossilDriver() = default;
  virtual void interrupt14(Registers& registers) = 0;
  // Not a FOSSIL function: when the session's time runs out, so that output waiting on a
  // caller who does not read is given up then rather than holding the node.
  virtual void sessionEndsBy(Deadline /*deadline*/) {}
  // Not a FOSSIL function: the BBS names `descriptor` as the caller's line (DOOR32.SYS comm
  // type 2). Before the port is initialised; true when the driver serves the caller there.
  virtual bool takeHandedLine(int /*descriptor*/) { return false; }
};

// Calls each(line) for every line of `lines`, each ended by a line feed, without it.
template <typename Each>
void ForEachLine(std::string_view lines, Each each) {
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    each(lines.substr(0, end));
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
  }
}

// The sysop's screen and keyboard (80 x 25, 1-based columns and rows).
class LocalConsole {
 public:
  static constexpr int kColumns = 80;

  virtual ~LocalConsole() = default;

  // Console operations: the console's own output in numbered colours, past the ANSI
  // interpreter.
  virtual void clearScreen() = 0;
  virtual void moveCursor(int column, int row) = 0;
  virtual int cursorColumn() = 0;
  virtual int cursorRow() = 0;
  virtual void textColor(int color) = 0;       // 0..15
  virtual void textBackground(int color) = 0;  // 0..7
  virtual void writePlain(std::string_view text) = 0;
  virtual void writeLineEnd() = 0;  // CR LF
  // The same as writePlain(text) and then writeLineEnd(), which a console may do faster.
  virtual void writePlainLine(std::string_view text) {
    writePlain(text);
    writeLineEnd();
  }
  // Lines one after another that the caller has made sure of: each printable ASCII, shorter
  // than a row, not ending in a blank, and ended by a line feed. The same as writePlainLine
  // of each, which a console may do faster still.
  virtual void writeShortPlainLines(std::string_view lines) {
    ForEachLine(lines, [this](std::string_view line) { writePlainLine(line); });
  }

  // DOS character output: the door's local copy, its escapes interpreted as ANSI.SYS would.
  virtual void writeAnsi(std::string_view text) = 0;

  // Keyboard: an extended key reads as 0 and then its scan code.
  virtual bool keyPressed() = 0;
  virtual uint8_t readKey() = 0;  // waits

  // BIOS cursor shape by scan lines (6,7 underline; 0,7 full block).
  virtual void setCursorShape(int startLine, int endLine) = 0;
};

// Where the local-only messages go that the sysop must learn of even when no display shows
// the screen (drop file missing, driver missing, DEPOSIT.DAT missing). Never the caller's.
class SysopNotes {
 public:
  virtual ~SysopNotes() = default;
  virtual void note(std::string_view line) = 0;
};

struct DateTime {
  int year = 1980;  // four digits
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int weekday = 2;  // 0 = Sunday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() = 0;              // local date and time of day
  virtual int64_t milliseconds() = 0;      // the count that deadlines are measured on
  virtual void pause(int milliseconds) = 0;
  // Pauses as pause() does, but ends early once `word` (shared with other processes of this
  // host) no longer holds `seen`. `soon`: the word is likely to move within a fraction of a
  // millisecond, so a real clock watches it a moment before it sleeps. `wakeBits`: a wake
  // of the word that names none of these bits leaves the sleep alone (kAnyWake: every wake
  // ends it). A clock that cannot wait on a word pauses the whole time.
  static constexpr uint32_t kAnyWake = 0xffffffffu;
  virtual void pauseUnlessMoved(int milliseconds, const std::atomic<uint32_t>* word, uint32_t seen, bool soon,
                                uint32_t wakeBits) {
    (void)word;
    (void)seen;
    (void)soon;
    (void)wakeBits;
    pause(milliseconds);
  }
};

class Random {
 public:
  virtual ~Random() = default;
  // Uniform in 0..n-1; n is at least 1.
  virtual uint32_t random(uint32_t n) = 0;
};

// What the door writes waits in buffers until it pauses or idles, which sends it first.
class IdleWait {
 public:
  virtual ~IdleWait() = default;
  // Block until line input, a local key, a hang-up or the deadline, whichever comes first.
  virtual void idle(Deadline deadline) = 0;
  // Sends it now, to the caller's line and the sysop's display, for a wait that neither
  // pauses nor idles (another node's lock) or one that must not start before the words are out.
  virtual void flushOutput() = 0;
};

struct Platform {
  FossilDriver& fossil;
  LocalConsole& console;
  Clock& clock;
  Random& random;
  IdleWait& idler;
  SysopNotes& notes;
  FileLocks& locks = OpenFileDescriptionLocks();
  LockPatience lockPatience{};  // a test shortens the minute a lock is waited for

  void idle(Deadline deadline) { idler.idle(deadline); }
  void flushOutput() { idler.flushOutput(); }
  void noteForSysop(std::string_view line) { notes.note(line); }
};

// The deadline of the next change of the clock's minute.
Deadline NextMinuteDeadline(Clock& clock);

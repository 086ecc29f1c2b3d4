/*
 * Builds the platform from the standard streams and the operating system, and takes it down again.
 * Outside door mode the local console starts at once; in a door it waits until the line driver
 * reports its port, because a remote caller owns the streams. The parts share one signal object,
 * and the clock and idler flush both outputs through callbacks. Teardown goes through
 * Parts::finish, whether called directly or by the destructor.
 */
#include "real_machine/real_platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "pc_screen/cp437.h"
#include "host/process_signals.h"
#include "sysop_terminal/screen_console.h"
#include "caller_line/serial_line_driver.h"
#include "caller_line/standard_streams_idle.h"
#include "sysop_terminal/stream_keyboard.h"
#include "host/system_clock.h"
#include "host/system_random.h"
#include "sysop_terminal/terminal_display.h"
#include "sysop_terminal/terminal_keyboard.h"
#include "sysop_terminal/text_stream_display.h"

namespace {

// Compares device and inode, so two descriptors for one terminal or socket match even when their
// numbers differ. A failed fstat counts as different.
bool SameFile(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

struct RealPlatform::Parts {
  Parts(RunMode runMode, int64_t outputStallLimitMs);

  void flushOutput() {
    line.flush();
    console.flush();
  }
  // The sysop's screen and keyboard: the terminal when the streams are one, else a log
  // and a key stream.
  void startLocalConsole();
  // In a door with a remote caller, standard error may be the caller's own line.
  bool notesWouldReachCaller() const {
    // A local session is exempt, since its streams belong to the sysop.
    return mode == RunMode::kDoor && !localSession && (SameFile(STDERR_FILENO, STDIN_FILENO) || SameFile(STDERR_FILENO, STDOUT_FILENO));
  }
  void finish();

  RunMode mode;
  int64_t outputStallLimitMs;  // the caller's line's, and the report's on a stream
  // Members are built in this order, and later ones use earlier ones: the idler takes the clock
  // and the wake descriptor in its initialiser, and the platform holds references to the parts
  // above it. Reordering them would hand out parts not yet built.
  ProcessSignals signals;
  SerialLineDriver line;
  ScreenConsole console;
  SystemClock clock{[this] { flushOutput(); }};
  SystemRandom random;
  StandardStreamsIdle idler{clock, signals.wakeDescriptor(), [this] { signals.drainWakeups(); },
                            [this] { flushOutput(); }};
  Platform platform{line, console, clock, random, idler, console};  // the console keeps the notes for finish()

  // These come after the console so that they are destroyed first: the text display's destructor
  // still detaches itself from the console's screen.
  std::unique_ptr<TerminalDisplay> terminalDisplay;
  std::unique_ptr<TextStreamDisplay> textDisplay;
  std::unique_ptr<TerminalKeyboard> terminalKeyboard;
  std::unique_ptr<StreamKeyboard> streamKeyboard;
  bool localConsoleStarted = false;
  bool localSession = false;
  bool finished = false;
};

RealPlatform::Parts::Parts(RunMode runMode, int64_t outputStallLimitMs)
    : mode(runMode), outputStallLimitMs(outputStallLimitMs), line(STDIN_FILENO, STDOUT_FILENO, &ProcessSignals::hangUpSignalled(), outputStallLimitMs) {
  console.setBreakFlag(&ProcessSignals::breakRequested());
  idler.watch(&line);
  if (mode == RunMode::kDoor) {
    // No display until the port is known: a remote caller owns the standard streams.
    line.onInitialise([this](uint16_t port) {
      ProcessSignals::setRemoteLine(port != SerialLineDriver::kLocalPort);
      // For a remote port the console keeps neither display nor keyboard, so nothing local is
      // painted into the caller's line.
      if (port != SerialLineDriver::kLocalPort) return;
      localSession = true;
      startLocalConsole();
    });
  } else {
    startLocalConsole();
  }
}

void RealPlatform::Parts::startLocalConsole() {
  // The hook runs at every initialisation of the port; a second start would replace displays and
  // keyboards that the console and idler still point to.
  if (localConsoleStarted) return;
  localConsoleStarted = true;
  if (isatty(STDOUT_FILENO)) terminalDisplay = TerminalDisplay::open(stdout, stdin);
  if (terminalDisplay) {
    console.setDisplay(terminalDisplay.get());
  } else {
    textDisplay = std::make_unique<TextStreamDisplay>(STDOUT_FILENO, console.screen(), outputStallLimitMs);
    console.setDisplay(textDisplay.get());
  }
  // Output and input are judged apart: with a terminal on stdout but a pipe on stdin, the terminal
  // display is paired with the stream keyboard.
  if (terminalDisplay && isatty(STDIN_FILENO)) {
    terminalKeyboard = std::make_unique<TerminalKeyboard>(STDIN_FILENO, &signals);
    console.setKeyboard(terminalKeyboard.get());
    idler.watch(terminalKeyboard.get());
  } else {
    streamKeyboard = std::make_unique<StreamKeyboard>(STDIN_FILENO, &signals);
    console.setKeyboard(streamKeyboard.get());
    idler.watch(streamKeyboard.get());
  }
}

void RealPlatform::Parts::finish() {
  // An explicit finish is followed by the destructor's; the flag makes the second a no-op, so the
  // notes are printed once.
  if (finished) return;
  finished = true;
  // The caller's buffered bytes go out before the line is released, and the notes come last so
  // that they follow the finished screen or log.
  line.flush();
  console.finish();
  line.release();
  if (streamKeyboard) streamKeyboard->release();
  // Here the notes are dropped, not sent elsewhere: they are meant for the sysop alone.
  if (notesWouldReachCaller()) return;
  for (const std::string& note : console.sysopNotes()) {
    const std::string text = Cp437ToUtf8(note) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
  std::fflush(stderr);
}

RealPlatform::RealPlatform(RunMode mode) : RealPlatform(mode, SerialLineDriver::kOutputStallLimitMs) {}

RealPlatform::RealPlatform(RunMode mode, int64_t outputStallLimitMs)
    : parts_(std::make_unique<Parts>(mode, outputStallLimitMs)) {}

RealPlatform::~RealPlatform() { parts_->finish(); }

Platform& RealPlatform::platform() { return parts_->platform; }

void RealPlatform::finish() { parts_->finish(); }

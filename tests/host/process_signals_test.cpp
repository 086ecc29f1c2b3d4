#include "host/process_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "machine/program_end.h"
#include "sysop_terminal/screen_console.h"

namespace {

// Each case runs in a child of its own (the flags stay set for the rest of a process). The
// child's exit code tells what the flags said: 1 + break, 2 + hang-up, 40 + neither.
int Flags() {
  return (ProcessSignals::breakRequested().load() ? 1 : 0) + (ProcessSignals::hangUpSignalled().load() ? 2 : 0);
}

struct SignalCase {
  const char* name;
  int signal;
  bool remote;
  int flagsInside;  // what the flags say while the section is still open
  int flagsAfter;
};

class SignalInSection : public ::testing::TestWithParam<SignalCase> {};

// A signal inside a critical section acts only once the outermost section has ended.
TEST_P(SignalInSection, WaitsForTheEnd) {
  const SignalCase c = GetParam();
  EXPECT_EXIT(
      {
        ProcessSignals signals;
        ProcessSignals::setRemoteLine(c.remote);
        {
          CriticalSection outer;
          {
            CriticalSection inner;
            raise(c.signal);
          }
          if (Flags() != c.flagsInside) _exit(90 + Flags());
        }
        _exit(40 + Flags());
      },
      ::testing::ExitedWithCode(40 + c.flagsAfter), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalInSection,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT, true, 0, 1},
                                           SignalCase{"HangUp", SIGHUP, true, 0, 2},
                                           SignalCase{"BrokenPipe", SIGPIPE, false, 0, 2},
                                           SignalCase{"TerminateRemote", SIGTERM, true, 0, 2},
                                           SignalCase{"QuitRemote", SIGQUIT, true, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a remote line, SIGTERM and SIGQUIT end the process with the signal, after the
// section and not before.
TEST(ProcessSignals, EndSignalKillsAfterTheSection) {
  for (const int signal : {SIGTERM, SIGQUIT}) {
    SCOPED_TRACE(signal);
    EXPECT_EXIT(
        {
          ProcessSignals signals;
          {
            CriticalSection section;
            raise(signal);
            if (write(STDERR_FILENO, "section done", 12) < 0) _exit(3);
          }
          _exit(4);
        },
        ::testing::KilledBySignal(signal), "section done");
  }
}

// Outside a section a signal acts at once.
TEST(ProcessSignals, OutsideASectionAtOnce) {
  EXPECT_EXIT(
      {
        ProcessSignals signals;
        raise(SIGINT);
        raise(SIGPIPE);
        _exit(40 + Flags());
      },
      ::testing::ExitedWithCode(43), "");
  EXPECT_EXIT(
      {
        ProcessSignals signals;
        raise(SIGTERM);
        _exit(4);
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

// A Ctrl-Break already asked for lets the local console's output of a critical section
// through, and ends the run at the first output after it.
TEST(ProcessSignals, BreakWaitsOutTheSection) {
  std::atomic<bool> breakFlag{true};
  ScreenConsole console;
  console.setBreakFlag(&breakFlag);
  {
    CriticalSection section;
    EXPECT_NO_THROW(console.writePlain("Ticket Sold."));
    EXPECT_NO_THROW(console.writeLineEnd());
  }
  try {
    console.writePlain("after");
    ADD_FAILURE() << "no Ctrl-Break after the section";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, exit_code::kCtrlBreak);
  }
}

}  // namespace

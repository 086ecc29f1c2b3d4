/*
 * Runs DoorSession from drop file to exit code on a fake machine. The drop file is read first,
 * then the FOSSIL driver is initialised, then the caller is bound and gets the menu. The tests
 * stop the run at successive points along that path and check what had been sent, shown and
 * recorded by then. Full runs are made once over the line and once locally.
 */
#include "session/door_session.h"

#include "machine/fossil_functions.h"
#include "session_fixture.h"

namespace {

// The caller's name arrives in capitals on two lines and becomes "John Smith" in the session. The
// last line, 42, is the number the menu shows as minutes left.
const std::string kDropFile =
    "ZGAME BBS\r\nJoe\r\nSysop\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nJOHN\r\nSMITH\r\nSpringfield\r\n1\r\n50\r\n42\r\n";

// Swaps the port entry and leaves the rest alone; "COM0" makes the session local.
std::string WithPort(const std::string& port) {
  std::string text = kDropFile;
  text.replace(text.find("COM1"), 4, port);
  return text;
}

void Write(const char* name, const std::string& text) { WriteFileBytes(name, Bytes(text.begin(), text.end())); }

class DoorSessionTest : public ::testing::Test {
 protected:
  int run() {
    return EndCodeOf([&] { DoorSession(door); });
  }
  // A FOSSIL call carries its function number in AH, so the recorded registers show whether a
  // function was ever requested.
  bool calledFunction(uint8_t function) const {
    for (const Registers& call : fake.line.calls()) {
      if (call.ah() == function) return true;
    }
    return false;
  }

  TemporaryDirectory directory;
  FakePlatform fake;
  // Built from fake.platform, so it must be declared after fake: members are constructed in order
  // of declaration and destroyed in reverse.
  Door door{fake.platform};
};

// Without a drop file the sysop is told locally, and the BBS gets exit 0.
TEST_F(DoorSessionTest, NoDropFileExitsZero) {
  EXPECT_EQ(run(), 0);

  // Not even the driver is initialised before the drop file has been found.
  EXPECT_TRUE(fake.line.calls().empty());
  EXPECT_EQ(fake.screen().rowTextTrimmed(1), "Error.  DORINFO1.DEF is missing!");
  EXPECT_EQ(fake.screen().cursorRow(), 2);
  EXPECT_EQ(fake.console.sysopNotes(), std::vector<std::string>{"Error.  DORINFO1.DEF is missing!"});
}

// Without a FOSSIL driver the run ends with exit 1, after the drop file was read.
TEST_F(DoorSessionTest, NoFossilExitsOne) {
  // The driver counts ports from zero, so COM1 becomes 0 in DX. COM0 becomes 0xFFFF, and a local
  // session needs the driver as well.
  for (const auto& [port, dx] : {std::pair<std::string, uint16_t>{"COM1", 0}, {"COM0", 0xFFFF}}) {
    SCOPED_TRACE(port);
    TemporaryDirectory node;
    FakePlatform machine;
    Door fresh(machine.platform);
    machine.line.driverLoaded = false;
    Write("DORINFO1.DEF", WithPort(port));

    EXPECT_EQ(EndCodeOf([&] { DoorSession(fresh); }), exit_code::kNoFossilDriver);

    EXPECT_EQ(fresh.session.callerName, "John Smith");
    // One call, function 4 in AH, is all that may reach the driver before the run gives up.
    ASSERT_EQ(machine.line.calls().size(), 1u);
    EXPECT_EQ(machine.line.calls()[0].ax, 0x0400);
    EXPECT_EQ(machine.line.calls()[0].dx, dx);
    EXPECT_EQ(machine.line.sent(), "");
  }
}

// A caller who quits at once sees banner, menu and banner, and the line is left as it was.
TEST_F(DoorSessionTest, QuitAtOnce) {
  Write("DORINFO1.DEF", kDropFile);
  WriteFileBytes("DEPOSIT.DAT", BankBytes("John Smith", 100, 200, 0x40, 1));
  fake.line.type("q");

  EXPECT_EQ(run(), 0);

  // The "q\r\n" between the menu and the second banner is the echo of the key the caller typed.
  EXPECT_EQ(fake.line.sent(), BannerBytes() + "\x1b[37;1mLoading\x1b[5m...\x1b[0m\r\n" + MenuBytes("42") + "q\r\n" +
                                  BannerBytes() + kReturning);
  EXPECT_EQ(fake.clock.pauses(), (std::vector<int>{1000, 750}));
  ASSERT_FALSE(fake.line.calls().empty());
  EXPECT_EQ(fake.line.calls()[0].ax, 0x0400);
  EXPECT_EQ(fake.line.calls()[0].dx, 0);
  EXPECT_FALSE(calledFunction(fossil::kSetLine)) << "the line parameters are the BBS's";
  EXPECT_FALSE(calledFunction(fossil::kDeinitialise)) << "the port stays initialised for the BBS";
  EXPECT_FALSE(calledFunction(fossil::kDtr)) << "no hang-up at the end";
  EXPECT_EQ(ReadFileBytes("USERDATA.DAT"), AccountBytes("John Smith"));
  EXPECT_EQ(fake.screen().rowTextTrimmed(6), "Returning to the BBS...");
}

// A local session sends nothing to the line and shows everything on the sysop's screen.
TEST_F(DoorSessionTest, LocalSessionSkipsTheLine) {
  Write("DORINFO1.DEF", WithPort("COM0"));
  WriteFileBytes("DEPOSIT.DAT", BankBytes("John Smith", 100, 200, 0x40, 1));
  // The key comes from the sysop's keyboard, as a local session has no caller on the line.
  fake.keyboard.press("q");

  EXPECT_EQ(run(), 0);

  EXPECT_EQ(fake.line.sent(), "");
  EXPECT_EQ(fake.line.calls()[0].dx, 0xFFFF);
  const Screen& screen = fake.screen();
  EXPECT_EQ(screen.rowTextTrimmed(1), "DAZIZevude v1.0 - DADADadur Lottery Games");
  // PC attributes number the colours differently from ANSI: bold cyan, 36;1, is 0x0B and bold red,
  // 31;1, is 0x0C.
  EXPECT_EQ(screen.cell(1, 1).attribute, 0x0B);
  EXPECT_EQ(screen.rowTextTrimmed(2), "Linux edition, a native door for Linux BBSes");
  EXPECT_EQ(screen.cell(1, 2).attribute, 0x0C);
  EXPECT_EQ(screen.rowTextTrimmed(3), "");
  EXPECT_EQ(screen.rowTextTrimmed(4), "For use with Online DADADadur v2.7 & v3.4a/3.4b");
  EXPECT_EQ(screen.cell(1, 4).attribute, 0x03);
  EXPECT_EQ(screen.rowTextTrimmed(6), "Returning to the BBS...");
  // The text before the dots is 20 characters long, so column 21 lies in the dots. 0x8C is the
  // bright red 0x0C plus the blink bit 0x80.
  EXPECT_EQ(screen.cell(21, 6).attribute, 0x8C) << "the dots blink";
}

}  // namespace

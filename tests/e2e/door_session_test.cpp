// The built door with a caller on the line: the frame of a session, the main menu and the
// information screen as the caller's terminal receives them, and the ends of a session.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "e2e/harness.h"
#include "fakes/record_bytes.h"
#include "session/door_screens.h"

namespace {

const std::string kBanner = BannerBytes();

// A node where John Doe, with a bank account and a lottery account, calls in on COM1 with
// 42 minutes left. Weekly draws on Wednesday, Friday and Sunday; monthly ones on the 9th,
// 15th and 28th; 7 weekly and 3 monthly raffle tickets sold so far.
class DoorSessionE2e : public ::testing::Test {
 protected:
  DoorSessionE2e() {
    node.write("DORINFO1.DEF",
               "Test BBS\r\nSysop\r\nOne\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nJOHN\r\nDOE\r\nSpringfield\r\n1\r\n20\r\n42\r\n");
    node.write("ZGAME.CFG", Cat({{3, 9, 5, 15, 0, 28}, Zeros(112)}));
    node.write("GAMEDATA.DAT", CounterBytes(7, 3, 1007, 1003));
    node.write("TICKETS.DAT", "");
    node.write("DEPOSIT.DAT", BankBytes("John Doe", 90, 900, 0x5a, 0));
    node.write("USERDATA.DAT", AccountBytes("John Doe", 1, 2, 3, 4, 0, 0));
  }

  // Every file but the door log, which every run appends to.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(node.path())) {
      if (entry.path().filename() == "ZGAME.LOG") continue;
      contents[entry.path().filename().string()] = node.read(entry.path().filename().string());
    }
    return contents;
  }

  NodeDirectory node;
};

// The caller sees the banner and the menu, and quits back to the BBS.
TEST_F(DoorSessionE2e, BannerMenuAndQuit) {
  CallerConnection caller(node.path());
  ASSERT_TRUE(caller.waitFor("Select:")) << caller.received();
  EXPECT_EQ(caller.received(), kBanner + kLoading + MenuBytes("42"));

  caller.send("x");  // not offered: no echo
  caller.send("q");

  EXPECT_EQ(caller.wait(), 0) << caller.errors();
  EXPECT_EQ(caller.received(), kBanner + kLoading + MenuBytes("42") + "q\r\n" + kBanner + kReturning);
}

TEST_F(DoorSessionE2e, InformationShowsScheduleAndSales) {
  CallerConnection caller(node.path());
  ASSERT_TRUE(caller.waitFor("Select:")) << caller.received();
  const size_t menuEnd = caller.received().size();

  caller.send("i");
  ASSERT_TRUE(caller.waitFor("Press ENTER to continue...\x1b[0m")) << caller.received();

  EXPECT_EQ(caller.receivedSince(menuEnd),
            "i\r\n" + kClear + "\x1b[36;1mDAZIZevude Lottery Games - Statistics & Information\r\n" + "\x1b[31;1m" +
                std::string(51, '\xc4') +
                "\x1b[0m\r\n"
                "\r\n"
                "\x1b[0m\x1b[36mWeekly Pick 3 winning numbers are drawn every \x1b[31;1mWednesday\r\n"
                "\x1b[0m\x1b[36mWeekly Super JackPOT winning numbers are drawn every \x1b[31;1mFriday\r\n"
                "\x1b[0m\x1b[36mWeekly Raffle winning numbers are drawn every \x1b[31;1mSunday\r\n"
                "\r\n"
                "\x1b[0m\x1b[36mMonthly Pick 3 winning numbers are drawn on day #\x1b[31;1m9 \x1b[0m\x1b[36mof each month.\r\n"
                "\x1b[0m\x1b[36mMonthly Super JackPOT winning numbers are drawn on day #\x1b[31;1m15 \x1b[0m\x1b[36mof each "
                "month.\r\n"
                "\x1b[0m\x1b[36mMonthly Raffle winning numbers are drawn on day #\x1b[31;1m28 \x1b[0m\x1b[36mof each month.\r\n"
                "\r\n"
                "\x1b[0m\x1b[36mThere have been \x1b[31;1m7 \x1b[0m\x1b[36mWeekly Raffle tickets sold for the upcoming draw.\r\n"
                "\x1b[0m\x1b[36mThere have been \x1b[31;1m3 \x1b[0m\x1b[36mMonthly Raffle tickets sold for the upcoming "
                "draw.\r\n"
                "\r\n"
                "\r\n"
                "\x1b[37;1mPress ENTER to continue...\x1b[0m");

  const size_t informationEnd = caller.received().size();
  caller.send("\r");
  ASSERT_TRUE(caller.waitFor("Select:")) << caller.received();
  caller.send("q");
  EXPECT_EQ(caller.wait(), 0) << caller.errors();
  EXPECT_EQ(caller.receivedSince(informationEnd).substr(0, 2 + kClear.size()), "\r\n" + kClear);
}

// A caller who hangs up at the menu ends the run with carrier lost and no file changed.
TEST_F(DoorSessionE2e, HangUpAtTheMenuChangesNoFile) {
  CallerConnection caller(node.path());
  ASSERT_TRUE(caller.waitFor("Select:")) << caller.received();
  const auto before = files();

  caller.hangUp();

  EXPECT_EQ(caller.wait(), 5) << caller.errors();
  EXPECT_EQ(files(), before);
}

TEST_F(DoorSessionE2e, NoBankAccountIsWarnedAndSentBack) {
  node.write("DEPOSIT.DAT", "");
  CallerConnection caller(node.path());
  ASSERT_TRUE(caller.waitFor("Press ENTER to continue...")) << caller.received();

  caller.send("\r");

  EXPECT_EQ(caller.wait(), 0) << caller.errors();
  EXPECT_EQ(caller.received(), kBanner + kLoading +
                                   "\x1b[33;1mWarning: \x1b[31mYou do not have an DADADadur account!\r\n"
                                   "\x1b[0m\x1b[36m         You may only use DAZIZevude Lottery Games if you have an\r\n"
                                   "         DADADadur bank account.\r\n"
                                   "\r\n"
                                   "         Use the DADADadur TimeBank door to create your DADADadur account.\r\n"
                                   "\x1b[0m\r\n"
                                   "\x1b[37;1mPress ENTER to continue...\x1b[0m\r\n" +
                                   kBanner + kReturning);
}

// Without the drop file the door returns at once and tells only the sysop.
TEST_F(DoorSessionE2e, MissingDropFileTellsOnlyTheSysop) {
  std::filesystem::remove(node.file("DORINFO1.DEF"));
  CallerConnection caller(node.path());

  EXPECT_EQ(caller.wait(), 0);
  EXPECT_EQ(caller.received(), "");
  EXPECT_NE(caller.errors().find("Error.  DORINFO1.DEF is missing!"), std::string::npos);
}

}  // namespace

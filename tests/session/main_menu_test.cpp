/*
 * Runs the main menu and its screens for a fake caller and compares the bytes sent down the line,
 * in one test the sysop's screen as well. Keys are queued on the fake line before the run, which
 * uses them up until q makes the menu return. That return becomes a ProgramEnd with code -1, so a
 * run that ends early with another code fails the check. Sent bytes pile up in the line's record,
 * so expected values are whole screens and key echoes joined in order.
 */
#include "session/main_menu.h"

#include "screens/help_screen.h"
#include "screens/information_screen.h"
#include "session_fixture.h"

namespace {

// HelpUntilEnter compares the whole stream with this text, so one changed space or colour code in
// the real screen fails it.
const std::string kHelpScreen = kClear +
                                "\x1b[0m\x1b[31;1mDAZIZevude Help\x1b[0m\r\n"
                                "\r\n"
                                "Purchase a lottery ticket - This option allows you to purchase a ticket.\r\n"
                                "\r\n"
                                "Review your ticket(s) - This option will show all of your current tickets.\r\n"
                                "\r\n"
                                "Account Status - This will display your current account balance.  Your\r\n"
                                "                 account will have a positive balance if you have won one\r\n"
                                "                 or more draws.\r\n"
                                "\r\n"
                                "Transfer Time/KB - This option allows you to transfer any time and KBytes\r\n"
                                "                   that you have won into your DADADadur account.  You can\r\n"
                                "                   NOT use your winnings unless you transfer them into your\r\n"
                                "                   DADADadur account.  Once they have been transferred, you\r\n"
                                "                   may then withdraw them whenever you wish to use them.\r\n"
                                "                   You may not exceed maximum bank account limits, so you\r\n"
                                "                   may not be able to transfer all of your winnings at once.\r\n"
                                "\r\n" +
                                kPressEnter + "\r\n";

class MainMenuTest : public SessionTest {
 protected:
  // Gives -1 when the menu returns by itself, else the code of whatever ended the run inside it.
  // Without the throw, EndCodeOf would see its body return and fail the test.
  int runMenu() {
    return EndCodeOf([&] {
      MainMenu(door);
      throw ProgramEnd{-1};  // the menu returned
    });
  }
};

// The menu shows the minutes left in its prompt and quits on Q.
TEST_F(MainMenuTest, PromptMinutesAndQuit) {
  // One, two and five digits, 30000 being close to the int16_t limit of 32767. A capital Q is
  // expected back as a small q.
  for (const auto& [minutes, key] : {std::pair<int16_t, const char*>{42, "q"}, {5, "Q"}, {30000, "q"}}) {
    SCOPED_TRACE(std::to_string(minutes) + " minutes, key " + key);
    // The rounds share one fake line, so the bytes of the round before must go first.
    fake.line.clearRecords();
    door.session.minutesLeft = minutes;
    fake.line.type(key);

    EXPECT_EQ(runMenu(), -1);

    EXPECT_EQ(fake.line.sent(), MenuBytes(std::to_string(minutes)) + "q\r\n");
  }
}

// Keys that are not offered are ignored without echo or redraw.
TEST_F(MainMenuTest, UnofferedKeysIgnored) {
  // Seven keys, Enter and Esc among them, must leave no trace: the expected bytes hold one menu
  // and the echo of q.
  fake.line.type("x1\r -.\x1b").type("q", 1500);

  EXPECT_EQ(runMenu(), -1);

  EXPECT_EQ(fake.line.sent(), MenuBytes("42") + "q\r\n");
}

// The sysop's screen shows the menu in colour, with the status line.
TEST_F(MainMenuTest, SysopScreenInColour) {
  fake.line.type("q");

  EXPECT_EQ(runMenu(), -1);

  const Screen& screen = fake.screen();
  EXPECT_EQ(screen.rowTextTrimmed(1), "DAZIZevude v1.0 - DADADadur Lottery Games");
  // Cells are addressed by column, then row, both from 1. The low half of an attribute is the
  // foreground colour: 0x0B is light cyan.
  EXPECT_EQ(screen.cell(1, 1).attribute, 0x0B);
  EXPECT_EQ(screen.rowTextTrimmed(2), "Linux edition, a native door for Linux BBSes");
  EXPECT_EQ(screen.cell(1, 2).attribute, 0x0C);
  EXPECT_EQ(screen.rowText(3), std::string(79, '\xc4') + " ");
  EXPECT_EQ(screen.cell(1, 3).attribute, 0x07);
  EXPECT_EQ(screen.rowTextTrimmed(5), "[p] Purchase a lottery ticket");
  // One row, three colours: the bracket in column 1 is white, the key in column 2 yellow, the text
  // from column 5 cyan.
  EXPECT_EQ(screen.cell(1, 5).attribute, 0x0F);
  EXPECT_EQ(screen.cell(2, 5).attribute, 0x0E);
  EXPECT_EQ(screen.cell(5, 5).attribute, 0x03);
  EXPECT_EQ(screen.rowTextTrimmed(6), "[r] Review your ticket(s) (Check here for WINNERS!)");
  EXPECT_EQ(screen.rowTextTrimmed(10), "[h] Help");
  EXPECT_EQ(screen.rowTextTrimmed(12), "[q] Quit");
  EXPECT_EQ(screen.rowTextTrimmed(14), "[42] Select:q");
  EXPECT_EQ(screen.cell(2, 14).attribute, 0x0E);
  EXPECT_EQ(screen.rowText(24).substr(0, 11), " John Smith");
  // The 19 characters from offset 61 end exactly at column 80. The status line pads the minutes to
  // five digits, while the prompt shows a plain 42.
  EXPECT_EQ(screen.rowText(24).substr(61), "Time Left: [00042] ");
  EXPECT_EQ(screen.cursorRow(), 15);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

// Help is shown until Enter, and the menu is redrawn after it.
TEST_F(MainMenuTest, HelpUntilEnter) {
  // The a must be swallowed without echo; the Enter after it closes the help.
  fake.line.type("h").type("a\r", 100).type("q", 100);

  EXPECT_EQ(runMenu(), -1);

  EXPECT_EQ(fake.line.sent(), MenuBytes("42") + "h\r\n" + kHelpScreen + MenuBytes("42") + "q\r\n");
}

// Information shows the schedule and the raffle sales.
// ZGAME.CFG and GAMEDATA.DAT are absent: the screen works from what is in memory.
TEST_F(MainMenuTest, InformationFromMemory) {
  door.config.weeklyPick3Day = 0;
  door.config.weeklyJackpotDay = 3;
  door.config.weeklyRaffleDay = 6;
  door.config.monthlyPick3Date = 7;
  door.config.monthlyJackpotDate = 15;
  door.config.monthlyRaffleDate = 28;
  // The first two values are the weekly and monthly sales on the screen; 1012 and 1000 must not
  // appear. A count of 0 still gets its line.
  door.counters = RaffleCounters{12, 0, 1012, 1000};
  fake.line.type("i").type("\r", 100).type("q", 100);

  EXPECT_EQ(runMenu(), -1);

  const std::string information =
      kClear + "\x1b[36;1mDAZIZevude Lottery Games - Statistics & Information\r\n" + "\x1b[31;1m" +
      std::string(51, '\xc4') +
      "\x1b[0m\r\n"
      "\r\n"
      "\x1b[0m\x1b[36mWeekly Pick 3 winning numbers are drawn every \x1b[31;1mSunday\r\n"
      "\x1b[0m\x1b[36mWeekly Super JackPOT winning numbers are drawn every \x1b[31;1mWednesday\r\n"
      "\x1b[0m\x1b[36mWeekly Raffle winning numbers are drawn every \x1b[31;1mSaturday\r\n"
      "\r\n"
      "\x1b[0m\x1b[36mMonthly Pick 3 winning numbers are drawn on day #\x1b[31;1m7 \x1b[0m\x1b[36mof each month.\r\n"
      "\x1b[0m\x1b[36mMonthly Super JackPOT winning numbers are drawn on day #\x1b[31;1m15 \x1b[0m\x1b[36mof each month.\r\n"
      "\x1b[0m\x1b[36mMonthly Raffle winning numbers are drawn on day #\x1b[31;1m28 \x1b[0m\x1b[36mof each month.\r\n"
      "\r\n"
      "\x1b[0m\x1b[36mThere have been \x1b[31;1m12 \x1b[0m\x1b[36mWeekly Raffle tickets sold for the upcoming draw.\r\n"
      "\x1b[0m\x1b[36mThere have been \x1b[31;1m0 \x1b[0m\x1b[36mMonthly Raffle tickets sold for the upcoming draw.\r\n"
      "\r\n"
      "\r\n" +
      kPressEnter + "\r\n";
  EXPECT_EQ(fake.line.sent(), MenuBytes("42") + "i\r\n" + information + MenuBytes("42") + "q\r\n");
}

TEST_F(MainMenuTest, EveryWeekdayHasItsName) {
  // 7 is past the last weekday and must give a readable text instead of a name.
  const std::pair<uint8_t, std::string> names[] = {{0, "Sunday"},   {1, "Monday"}, {2, "Tuesday"},
                                                   {3, "Wednesday"}, {4, "Thursday"}, {5, "Friday"},
                                                   {6, "Saturday"}, {7, "day 7 (not a weekday)"}};
  for (const auto& [weekday, name] : names) {
    SCOPED_TRACE(name);
    fake.line.clearRecords();
    door.config.weeklyRaffleDay = weekday;
    // ShowInformation is called without the menu here, so this Enter is all it needs to return.
    fake.line.type("\r");

    ShowInformation(door);

    // The line end after the name makes sure that nothing follows it.
    EXPECT_NE(fake.line.sent().find("Weekly Raffle winning numbers are drawn every \x1b[31;1m" + name + "\r\n"),
              std::string::npos);
  }
}

// A 57-byte ticket of John Smith's: Daily Pick 3, not yet drawn, numbers 123.
Bytes TicketBytes() {
  // The leading :: is needed because this function hides the shared one of the same name.
  return ::TicketBytes("John Smith", 1, 1, 0, 0, 0, "123");
}

// Each player choice opens its screen and comes back to the menu.
TEST_F(MainMenuTest, EachChoiceAndBack) {
  struct Case {
    const char* keys;  // the choice and what its screen needs to return
    std::string seen;  // a text only that screen sends
  };
  const Case cases[] = {
      {"p-", "Select a game:"},
      {"r\r", "Numbers: \x1b[31m123"},
      {"a\r", "Account status for: \x1b[31mJohn Smith"},
      {"t\r", "First you have to WIN!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // A directory, machine and door per case keep files and sent bytes from leaking into the next
    // one. runMenu is tied to the fixture's door, so the menu is started by hand below.
    TemporaryDirectory node;
    FakePlatform machine;
    Door fresh(machine.platform);
    // Brings along the caller, ANSI and the 42 minutes that MenuBytes("42") relies on.
    fresh.session = door.session;
    fresh.lottery.name = "John Smith";
    WriteFileBytes("TICKETS.DAT", TicketBytes());
    // For "p-" this queues p for the menu, then - for the purchase screen, then q for the menu
    // again.
    machine.line.type(std::string(1, c.keys[0])).type(c.keys + 1, 100).type("q", 100);

    EXPECT_EQ(EndCodeOf([&] {
                MainMenu(fresh);
                throw ProgramEnd{-1};
              }),
              -1);

    const std::string& sent = machine.line.sent();
    const std::string opened = MenuBytes("42") + c.keys[0] + "\r\n";
    const std::string closed = MenuBytes("42") + "q\r\n";
    EXPECT_EQ(sent.substr(0, opened.size()), opened);
    // The search starts behind the first menu and the echoed key, so neither can supply the match.
    EXPECT_NE(sent.find(c.seen, opened.size()), std::string::npos);
    // Keeps the subtraction below from wrapping around on a short output, and the two menus from
    // overlapping.
    ASSERT_GE(sent.size(), opened.size() + closed.size());
    EXPECT_EQ(sent.substr(sent.size() - closed.size()), closed);
  }
}

}  // namespace

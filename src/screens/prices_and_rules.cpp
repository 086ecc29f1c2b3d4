/*
 * Prints the two help screens that the purchase menu opens with d and h. ShowPrices builds its
 * pages from the configuration, one three-line block a game through ShowKind, and puts the raffles
 * on a page of their own with a note. ShowGameRules sends fixed text and reads no setting. Both
 * clear the screen themselves and end in an Enter prompt, so a caller of either needs no
 * preparation and can redraw at once.
 */
#include "screens/prices_and_rules.h"

#include <string>

#include "caller/door_output.h"
#include "caller/key_wait.h"
#include "caller/status_line.h"
#include "door.h"
#include "util/number_text.h"

namespace {

// A value outside the seven listed kinds gets an empty heading, so the function returns a valid
// string in every case.
const char* Heading(GameKind kind) {
  switch (kind) {
    case GameKind::DailyPick3: return "\x1b[33;1mPick 3:\x1b[36m Daily Tickets:";
    case GameKind::WeeklyPick3: return "\x1b[33;1mPick 3:\x1b[36m Weekly Tickets:";
    case GameKind::MonthlyPick3: return "\x1b[33;1mPick 3:\x1b[36m Monthly Tickets:";
    case GameKind::WeeklySuperJackpot: return "\x1b[33;1mSuper JackPOT:\x1b[36m Weekly Tickets:";
    case GameKind::MonthlySuperJackpot: return "\x1b[33;1mSuper JackPOT:\x1b[36m Monthly Tickets:";
    case GameKind::WeeklyRaffle: return "\x1b[33;1mRaffle:\x1b[36m Weekly Tickets:";
    case GameKind::MonthlyRaffle: return "\x1b[33;1mRaffle:\x1b[36m Monthly Tickets:";
  }
  return "";
}

// The Cost and Prize colons stand in one column.
void ShowKind(Door& door, GameKind kind) {
  const PriceEntry& price = door.config.price(kind);
  SendLine(door, Heading(kind));
  // 17 blanks before "Cost:" and 16 before "Prize:" both end in column 22, since the escape codes
  // take no room on the screen. A renamed label needs its blanks counted again.
  SendLine(door, "                 \x1b[0m\x1b[36mCost: \x1b[31;1m" + DecimalText(price.timeCost) +
                     " \x1b[0m\x1b[36mminute(s) and \x1b[31;1m" + DecimalText(price.kbCost) + " \x1b[0m\x1b[36mKByte(s)");
  SendLine(door, "                \x1b[0m\x1b[36mPrize: \x1b[31;1m" + DecimalText(price.timePrize) +
                     " \x1b[0m\x1b[36mminute(s) and \x1b[31;1m" + DecimalText(price.kbPrize) + " \x1b[0m\x1b[36mKByte(s)");
}

// A raffle prize configured as 0 is shown as a plain 0 on the price lines, and this note tells the
// caller why there is still something to win. Its text speaks of "the prizes listed above", so it
// has to follow the raffle blocks.
void ShowRaffleNote(Door& door) {
  SendLine(door, "");
  SendLine(door, "\x1b[0m\x1b[36mNote: The RAFFLE Prizes are EXTRA time and kbytes awarded to the");
  SendLine(door, "winner. The owner of the winning raffle ticket gets ALL the time and KBytes");
  SendLine(door, "that were spent to purchase the raffle tickets!   The prizes listed above are");
  SendLine(door, "additional prizes.  Even if these prizes are set to zero, you will still win");
  SendLine(door, "time and KBytes, depending on how many tickets were purchased.  The more");
  SendLine(door, "tickets that are purchased, the more time and KBytes you may win!");
  SendLine(door, "");
}

}  // namespace

// All seven games and the note would take 7 x 3 + 8 = 29 lines, more than a usual 24 or 25 line
// terminal holds. Split in two, the pages take 15 and 14 lines below the status line. The Enter
// prompt must stand before the second clear, or the first page would vanish unread.
void ShowPrices(Door& door) {
  ClearScreen(door);
  DrawStatusLine(door);
  for (GameKind kind : {GameKind::DailyPick3, GameKind::WeeklyPick3, GameKind::MonthlyPick3,
                        GameKind::WeeklySuperJackpot, GameKind::MonthlySuperJackpot}) {
    ShowKind(door, kind);
  }
  PressEnter(door);

  ClearScreen(door);
  DrawStatusLine(door);
  ShowKind(door, GameKind::WeeklyRaffle);
  ShowKind(door, GameKind::MonthlyRaffle);
  ShowRaffleNote(door);
  PressEnter(door);
}

// The digit counts and draw periods are written out in the text, so a change to them elsewhere has
// to be made here by hand.
void ShowGameRules(Door& door) {
  ClearScreen(door);
  DrawStatusLine(door);
  SendLine(door, "Pick 3  - The Pick 3 Game simply allows you to pick three single digit");
  SendLine(door, "          numbers.  If the draw matches all three of the numbers you chose");
  SendLine(door, "          then you win!");
  SendLine(door, "          Pick 3 draws are made Daily, Weekly and Monthly.");
  SendLine(door, "");
  SendLine(door, "Super JackPOT - Super JackPOT is a much harder game to win.  Super JackPOT");
  SendLine(door, "                requires you to select five (5) single digit numbers.  To");
  SendLine(door, "                win, you must match ALL five numbers with the winning");
  SendLine(door, "                numbers.  Super JackPOT draws are made Weekly and Monthly.");
  SendLine(door, "");
  SendLine(door, "Raffle - The Raffle game is the easiest game to win.   To play, just purchase");
  SendLine(door, "         one or more Raffle tickets.  One of the tickets will be drawn, and");
  SendLine(door, "         that ticket is the winner!   The Raffle game is the ONLY game in");
  SendLine(door, "         which there is ALWAYS a winner.");
  SendLine(door, "         Raffle draws are made Weekly and Monthly.");
  SendLine(door, "         The more people who play the raffle, the higher the prize!");
  SendLine(door, "");
  PressEnter(door);
}

/*
 * Checks the price pages and the rules page byte for byte against text assembled from small
 * builders. Each test queues the Enter keys first, since the screen waits for them before it
 * returns, then calls the screen and compares all that the caller received. Prices come from the
 * door's configuration alone, so these tests write no data files.
 */
#include "screens/prices_and_rules.h"

#include <gtest/gtest.h>

#include "games_fixture.h"

namespace {

// Builds the three lines of one ticket kind. The heading brings its own colours, while cost and
// prize are texts from Amounts, which starts without a colour code because the red set here before
// it covers the minutes.
std::string Kind(const std::string& heading, const std::string& cost, const std::string& prize) {
  return Line(heading) + Line("                 \x1b[0m\x1b[36mCost: \x1b[31;1m" + cost) +
         Line("                \x1b[0m\x1b[36mPrize: \x1b[31;1m" + prize);
}

// Takes the numbers as text, so the expected digits are spelled out by the test and not formatted
// by the code it checks.
std::string Amounts(const std::string& minutes, const std::string& kbytes) {
  return minutes + " \x1b[0m\x1b[36mminute(s) and \x1b[31;1m" + kbytes + " \x1b[0m\x1b[36mKByte(s)";
}

const std::string kRaffleNote =
    Line("") + Line("\x1b[0m\x1b[36mNote: The RAFFLE Prizes are EXTRA time and kbytes awarded to the") +
    Line("winner. The owner of the winning raffle ticket gets ALL the time and KBytes") +
    Line("that were spent to purchase the raffle tickets!   The prizes listed above are") +
    Line("additional prizes.  Even if these prizes are set to zero, you will still win") +
    Line("time and KBytes, depending on how many tickets were purchased.  The more") +
    Line("tickets that are purchased, the more time and KBytes you may win!") + Line("");

TEST_F(GamesTest, PricesOfAnAllZeroConfiguration) {
  // One Enter for each of the two pages: the first ends the Pick 3 and Super JackPOT page, the
  // second the raffle page.
  type("\r\r");
  ShowPrices(door);

  const std::string zero = Amounts("0", "0");
  const std::string expected =
      kClear + Kind("\x1b[33;1mPick 3:\x1b[36m Daily Tickets:", zero, zero) +
      Kind("\x1b[33;1mPick 3:\x1b[36m Weekly Tickets:", zero, zero) +
      Kind("\x1b[33;1mPick 3:\x1b[36m Monthly Tickets:", zero, zero) +
      Kind("\x1b[33;1mSuper JackPOT:\x1b[36m Weekly Tickets:", zero, zero) +
      Kind("\x1b[33;1mSuper JackPOT:\x1b[36m Monthly Tickets:", zero, zero) + kPressEnter + kClear +
      Kind("\x1b[33;1mRaffle:\x1b[36m Weekly Tickets:", zero, zero) +
      Kind("\x1b[33;1mRaffle:\x1b[36m Monthly Tickets:", zero, zero) + kRaffleNote + kPressEnter;
  EXPECT_EQ(sent(), expected);
}

// The prices of a configured game show each kind's own fields.
TEST_F(GamesTest, PricesOfAConfiguredGame) {
  // Gives the kinds distinct amounts, so a swapped field or kind shows up. For k = 2 the entry is
  // {3, 30, 300, -3000}: the monthly Pick 3 costs 3 minutes and 30 KBytes and wins 300 minutes and
  // -3000 KBytes, the minus sign being printed as it is.
  for (int k = 0; k < 7; ++k) door.config.prices[k] = {k + 1, 10 * (k + 1), 100 * (k + 1), -1000 * (k + 1)};
  // Replaces the 70 that the loop stored for the seventh kind, so the largest 32-bit amount is
  // printed too.
  door.config.price(GameKind::MonthlyRaffle).kbCost = 2147483647;
  type("\r\r");
  ShowPrices(door);

  const std::string expected =
      kClear + Kind("\x1b[33;1mPick 3:\x1b[36m Daily Tickets:", Amounts("1", "10"), Amounts("100", "-1000")) +
      Kind("\x1b[33;1mPick 3:\x1b[36m Weekly Tickets:", Amounts("2", "20"), Amounts("200", "-2000")) +
      Kind("\x1b[33;1mPick 3:\x1b[36m Monthly Tickets:", Amounts("3", "30"), Amounts("300", "-3000")) +
      Kind("\x1b[33;1mSuper JackPOT:\x1b[36m Weekly Tickets:", Amounts("4", "40"), Amounts("400", "-4000")) +
      Kind("\x1b[33;1mSuper JackPOT:\x1b[36m Monthly Tickets:", Amounts("5", "50"), Amounts("500", "-5000")) +
      kPressEnter + kClear +
      Kind("\x1b[33;1mRaffle:\x1b[36m Weekly Tickets:", Amounts("6", "60"), Amounts("600", "-6000")) +
      Kind("\x1b[33;1mRaffle:\x1b[36m Monthly Tickets:", Amounts("7", "2147483647"), Amounts("700", "-7000")) +
      kRaffleNote + kPressEnter;
  EXPECT_EQ(sent(), expected);
}

TEST_F(GamesTest, GameRules) {
  // The rules fit one page, so a single Enter is enough.
  type("\r");
  ShowGameRules(door);

  const std::string expected =
      kClear + Line("Pick 3  - The Pick 3 Game simply allows you to pick three single digit") +
      Line("          numbers.  If the draw matches all three of the numbers you chose") + Line("          then you win!") +
      Line("          Pick 3 draws are made Daily, Weekly and Monthly.") + Line("") +
      Line("Super JackPOT - Super JackPOT is a much harder game to win.  Super JackPOT") +
      Line("                requires you to select five (5) single digit numbers.  To") +
      Line("                win, you must match ALL five numbers with the winning") +
      Line("                numbers.  Super JackPOT draws are made Weekly and Monthly.") + Line("") +
      Line("Raffle - The Raffle game is the easiest game to win.   To play, just purchase") +
      Line("         one or more Raffle tickets.  One of the tickets will be drawn, and") +
      Line("         that ticket is the winner!   The Raffle game is the ONLY game in") +
      Line("         which there is ALWAYS a winner.") + Line("         Raffle draws are made Weekly and Monthly.") +
      Line("         The more people who play the raffle, the higher the prize!") + Line("") + kPressEnter;
  EXPECT_EQ(sent(), expected);
}

}  // namespace

/*
 * Asks a fixed run of questions: weekdays first, then dates, then ticket costs and prizes. The
 * questions are table rows that pair the text with a pointer to the config member it sets, so one
 * asking function serves each group. Answers go straight into door.config as they are given, while
 * the file is written once, after the last answer. If the run ends earlier, this dialog has saved
 * nothing. It leaves by throwing ProgramEnd, not by returning.
 */
#include "config/configure_games.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "caller/door_output.h"
#include "caller/key_choice.h"
#include "data/config_store.h"
#include "data/game_lock.h"
#include "data/lottery_records.h"
#include "door.h"
#include "machine/program_end.h"
#include "util/field_editor.h"
#include "util/number_text.h"
#include "util/text.h"

namespace {

constexpr int kTitleColor = 11;
constexpr int kTextColor = 7;
// Two characters leave room for numbers such as 31 or 99, so AskDate still has to check the range.
constexpr int16_t kDateWidth = 2;
constexpr int16_t kAmountWidth = 5;

constexpr std::string_view kDateChoice = "The date must be from 1 to 28.  Choose: ";

// The member pointer names the GameConfig field to set; AskWeekday applies it to the config it is
// given, so a further question needs a row here and no new code.
struct WeekdayQuestion {
  std::string_view question;
  uint8_t GameConfig::*day;
};

// The array size is written out and must match the rows: with a row too few, the last element
// would have no text and a null member pointer, which AskWeekday would then write through.
constexpr std::array<WeekdayQuestion, 3> kWeekdayQuestions{{
    {"On which day do you want weekly PICK 3 lotteries to be drawn?", &GameConfig::weeklyPick3Day},
    {"On which day do you want weekly Super JackPot lotteries to be drawn?", &GameConfig::weeklyJackpotDay},
    {"On which day do you want weekly RAFFLE lotteries to be drawn?", &GameConfig::weeklyRaffleDay},
}};

// The number in each line is the value that gets stored, so these texts must agree with the digits
// ChooseWeekday accepts: choosing 3 stores 3, shown here as Wednesday.
constexpr std::array<std::string_view, 7> kWeekdayLines{
    "   0 - Sunday",   "   1 - Monday", "   2 - Tuesday",  "   3 - Wednesday",
    "   4 - Thursday", "   5 - Friday", "   6 - Saturday",
};

struct DateQuestion {
  std::string_view question;
  uint8_t GameConfig::*date;
};

constexpr std::array<DateQuestion, 3> kDateQuestions{{
    {"On which date of each month should monthly PICK 3 lotteries be drawn?", &GameConfig::monthlyPick3Date},
    {"On which date of each month should monthly Super JackPot lotteries be drawn?",
     &GameConfig::monthlyJackpotDate},
    {"On which date of each month should monthly RAFFLE lotteries be drawn?", &GameConfig::monthlyRaffleDate},
}};

// Two members locate the number to edit: kind selects the price entry, and amount selects the
// field within it. The 28 rows below are seven game kinds times four fields: time cost, KB cost,
// time prize and KB prize.
struct AmountQuestion {
  std::string_view question;
  std::string_view prompt;
  GameKind kind;
  int32_t PriceEntry::*amount;
};

constexpr std::string_view kTimeCost = "Time cost (number of minutes): ";
constexpr std::string_view kKbCost = "KB cost: ";
constexpr std::string_view kKbCostCapital = "KB Cost: ";
constexpr std::string_view kTimePrize = "Prize (number of minutes): ";
constexpr std::string_view kKbPrize = "KB Prize: ";
constexpr std::string_view kKbPrizeMinutes = "KB Prize (number of minutes): ";

// The prompts differ in wording from row to row; the sysop has always seen them so.
constexpr std::array<AmountQuestion, 28> kAmountQuestions{{
    {"What is the Time Cost (in minutes) of a DAILY PICK 3 Ticket?", kTimeCost, GameKind::DailyPick3,
     &PriceEntry::timeCost},
    {"What is the KB Cost (in KiloBytes) of a DAILY PICK 3 Ticket?", kKbCost, GameKind::DailyPick3,
     &PriceEntry::kbCost},
    {"What is the Time Cost (in minutes) of a WEEKLY PICK 3 Ticket?", kTimeCost, GameKind::WeeklyPick3,
     &PriceEntry::timeCost},
    {"What is the KB Cost (in KiloBytes) of a WEEKLY PICK 3 Ticket?", kKbCost, GameKind::WeeklyPick3,
     &PriceEntry::kbCost},
    {"What is the Time Cost (in minutes) of a MONTHLY PICK 3 Ticket?", kTimeCost, GameKind::MonthlyPick3,
     &PriceEntry::timeCost},
    {"What is the KB Cost (in KiloBytes) of a MONTHLY PICK 3 Ticket?", kKbCostCapital, GameKind::MonthlyPick3,
     &PriceEntry::kbCost},
    {"What is the Time Prize (in minutes) for a winning DAILY PICK 3 Ticket?", kTimePrize, GameKind::DailyPick3,
     &PriceEntry::timePrize},
    {"What is the KB Prize for a winning DAILY PICK 3 Ticket?", kKbPrize, GameKind::DailyPick3,
     &PriceEntry::kbPrize},
    {"What is the Time Prize (in minutes) for a winning WEEKLY PICK 3 Ticket?", kTimePrize, GameKind::WeeklyPick3,
     &PriceEntry::timePrize},
    {"What is the KB Prize for a winning WEEKLY PICK 3 Ticket?", kKbPrizeMinutes, GameKind::WeeklyPick3,
     &PriceEntry::kbPrize},
    {"What is the Time Prize (in minutes) for a winning MONTHLY PICK 3 Ticket?", kTimePrize, GameKind::MonthlyPick3,
     &PriceEntry::timePrize},
    {"What is the KB Prize for a winning MONTHLY PICK 3 Ticket?", kKbPrizeMinutes, GameKind::MonthlyPick3,
     &PriceEntry::kbPrize},
    {"What is the Time Cost (in minutes) of a WEEKLY Super JackPot Ticket?", kTimeCost, GameKind::WeeklySuperJackpot,
     &PriceEntry::timeCost},
    {"What is the KB Cost (in KiloBytes) of a WEEKLY Super JackPot Ticket?", kKbCost, GameKind::WeeklySuperJackpot,
     &PriceEntry::kbCost},
    {"What is the Time Cost (in minutes) of a MONTHLY Super JackPot Ticket?", kTimeCost,
     GameKind::MonthlySuperJackpot, &PriceEntry::timeCost},
    {"What is the KB Cost (in KiloBytes) of a MONTHLY Super JackPot Ticket?", kKbCostCapital,
     GameKind::MonthlySuperJackpot, &PriceEntry::kbCost},
    {"What is the Time Prize (in minutes) for a winning WEEKLY Super JackPot Ticket?", kTimePrize,
     GameKind::WeeklySuperJackpot, &PriceEntry::timePrize},
    {"What is the KB Prize for a winning WEEKLY Super JackPot Ticket?", kKbPrizeMinutes,
     GameKind::WeeklySuperJackpot, &PriceEntry::kbPrize},
    {"What is the Time Prize (in minutes) for a winning MONTHLY Super JackPot Ticket?", kTimePrize,
     GameKind::MonthlySuperJackpot, &PriceEntry::timePrize},
    {"What is the KB Prize for a winning MONTHLY Super JackPot Ticket?", kKbPrizeMinutes,
     GameKind::MonthlySuperJackpot, &PriceEntry::kbPrize},
    {"What is the Time Cost (in minutes) of a WEEKLY RAFFLE Ticket?", kTimeCost, GameKind::WeeklyRaffle,
     &PriceEntry::timeCost},
    {"What is the KB Cost (in KiloBytes) of a WEEKLY RAFFLE Ticket?", kKbCost, GameKind::WeeklyRaffle,
     &PriceEntry::kbCost},
    {"What is the Time Cost (in minutes) of a MONTHLY RAFFLE Ticket?", kTimeCost, GameKind::MonthlyRaffle,
     &PriceEntry::timeCost},
    {"What is the KB Cost (in KiloBytes) of a MONTHLY RAFFLE Ticket?", kKbCostCapital, GameKind::MonthlyRaffle,
     &PriceEntry::kbCost},
    {"What is the Time Prize (in minutes) for a winning WEEKLY RAFFLE Ticket?", kTimePrize, GameKind::WeeklyRaffle,
     &PriceEntry::timePrize},
    {"What is the KB Prize for a winning WEEKLY RAFFLE Ticket?", kKbPrizeMinutes, GameKind::WeeklyRaffle,
     &PriceEntry::kbPrize},
    {"What is the Time Prize (in minutes) for a winning MONTHLY RAFFLE Ticket?", kTimePrize, GameKind::MonthlyRaffle,
     &PriceEntry::timePrize},
    {"What is the KB Prize for a winning MONTHLY RAFFLE Ticket?", kKbPrizeMinutes, GameKind::MonthlyRaffle,
     &PriceEntry::kbPrize},
}};

// A number field: digits, "-" and "." only; anything that is not a number reads as 0.
int32_t EditNumber(LocalConsole& console, std::string answer, int16_t width) {
  // The answer comes in by value and serves both as the text first offered and as the buffer being
  // edited, so the parse below sees the final text and the caller's string stays as it was.
  EditField(console, answer, kTextColor, 0, width, ' ', '#');
  return ParseNumber(answer);
}

void ShowTitle(LocalConsole& console) {
  console.clearScreen();
  console.textColor(kTitleColor);
  WriteLocalPlainLine(console, "DAZIZevude Configuration");
  // The 24 is the length of the title above (10 + 1 + 13 characters), so a changed title needs a
  // new count.
  WriteLocalPlainLine(console, RepeatChar(24, '\xc4'));
  console.textColor(kTextColor);
  WriteLocalPlainLine(console, "");
}

// Waits for a digit 0..6; every other key, extended keys included, is ignored unechoed.
uint8_t ChooseWeekday(LocalConsole& console) {
  for (;;) {
    const uint8_t key = console.readKey();
    // An extended key arrives as 0 followed by its scan code, and both must be consumed in this
    // pass. Left unread, a scan code from 30h to 36h would look like a digit on the next pass:
    // Alt-B, 30h on a PC keyboard, would choose Sunday.
    if (key == 0) {
      console.readKey();  // the scan code belongs to the extended key
      continue;
    }
    if (const auto day = ChosenKey(key, "0123456", KeyFold::kNone)) {
      console.writePlain(std::string(1, *day));
      console.writeLineEnd();
      return static_cast<uint8_t>(*day - '0');
    }
  }
}

void AskWeekday(LocalConsole& console, const WeekdayQuestion& question, GameConfig& config) {
  WriteLocalPlainLine(console, question.question);
  for (std::string_view line : kWeekdayLines) WriteLocalPlainLine(console, line);
  WriteLocalPlainLine(console, "");
  console.writePlain("Choose: ");
  // The weekday in force is not offered as an answer, so going through the dialog takes a fresh
  // choice here, unlike the dates and amounts.
  config.*question.day = ChooseWeekday(console);
  WriteLocalPlainLine(console, "");
}

void AskDate(LocalConsole& console, const DateQuestion& question, GameConfig& config) {
  WriteLocalPlainLine(console, question.question);
  console.writePlain(kDateChoice);
  // The field starts with the date in force, so leaving it unchanged keeps that date as long as it
  // is in range.
  int32_t date = EditNumber(console, DecimalText(config.*question.date), kDateWidth);
  // Text that is not a number reads as 0 and is refused here too. Typing 31 fails the upper bound
  // and asks again; dates up to 28 occur in every month, February included.
  while (date < 1 || date > 28) {
    WriteLocalPlainLine(console, "The date must be from 1 to 28!");
    WriteLocalPlainLine(console, question.question);
    console.writePlain(kDateChoice);
    // The retry offers 28 instead of the refused value, so accepting it unchanged ends the loop.
    date = EditNumber(console, "28", kDateWidth);
  }
  // The loop has bounded the value to 1 to 28, so narrowing it to eight bits loses nothing.
  config.*question.date = static_cast<uint8_t>(date);
  WriteLocalPlainLine(console, "");
}

void AskAmount(LocalConsole& console, const AmountQuestion& question, GameConfig& config) {
  // This is a reference into the config, so the same variable supplies the old amount to the field
  // and receives the new one.
  int32_t& amount = config.price(question.kind).*question.amount;
  WriteLocalPlainLine(console, question.question);
  console.writePlain(question.prompt);
  amount = EditNumber(console, DecimalText(amount), kAmountWidth);
}

}  // namespace

void ConfigureGames(Door& door) {
  LocalConsole& console = door.platform.console;
  ShowTitle(console);
  for (const WeekdayQuestion& question : kWeekdayQuestions) AskWeekday(console, question, door.config);
  for (const DateQuestion& question : kDateQuestions) AskDate(console, question, door.config);
  // The loop counts because the blank line belongs between questions: it follows rows 0 to 26 but
  // not row 27, the last.
  for (std::size_t i = 0; i < kAmountQuestions.size(); ++i) {
    AskAmount(console, kAmountQuestions[i], door.config);
    if (i + 1 < kAmountQuestions.size()) WriteLocalPlainLine(console, "");
  }
  {
    // A door starting on another node reads ZGAME.CFG under the same lock, never half written.
    GameLock lock(door.platform, SysopLockTalk(door.platform));
    // The inner braces end the lock's scope right after the save, so it does not extend over the
    // closing message.
    SaveConfig(door.config);
  }
  WriteLocalPlainLine(console, "Configuration complete.");
  // Throwing keeps the [[noreturn]] promise of the header: a caller's code after the call is not
  // reached.
  throw ProgramEnd{exit_code::kNormal};
}

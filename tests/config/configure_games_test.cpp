/*
 * Plays scripted keys into the configuration dialog on a fake platform and checks the answers in
 * the door's config, the lines shown and the bytes of ZGAME.CFG. A test queues its keys first and
 * then starts the dialog, which asks three weekdays, three monthly dates and 28 amounts. When the
 * keys run out early the run ends with the Ctrl-Break code, so a short script can test just the
 * first questions. A screen observer collects the rows the cursor leaves, and these are compared
 * with lines built from the question tables below. The full runs share one set of answers and one
 * expected file image, so an answer stored at the wrong offset shows up.
 */
#include "config/configure_games.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <span>
#include <ostream>
#include <string>
#include <vector>

#include "data/lottery_records.h"
#include "door.h"
#include "fakes/fake_platform.h"
#include "machine/program_end.h"

namespace {

using Bytes = std::vector<uint8_t>;

const std::string kEnter = "\r";
const std::string kEsc = "\x1b";
// Built from a list of characters because a literal beginning with NUL would make an empty string.
// Were its second byte read as a key of its own, it would pass for the weekday 0.
const std::string kAltB{'\0', '\x30'};  // an extended key whose scan code is the byte '0'
const std::string kUp{'\0', '\x48'};
const std::string kDown{'\0', '\x50'};

// Has no trailing blank, since finished rows are recorded trimmed: a row left with an empty field
// equals this text exactly, and a row with an answer adds " " and the answer.
const std::string kChoice = "The date must be from 1 to 28.  Choose:";
const std::string kRejected = "The date must be from 1 to 28!";

// In the order asked, which the dates below follow too: Pick 3, Super JackPot, Raffle. The index
// is also the position of the answer in the weekday and date strings.
const std::array<std::string, 3> kWeekdayQuestions{
    "On which day do you want weekly PICK 3 lotteries to be drawn?",
    "On which day do you want weekly Super JackPot lotteries to be drawn?",
    "On which day do you want weekly RAFFLE lotteries to be drawn?",
};

const std::array<std::string, 3> kDateQuestions{
    "On which date of each month should monthly PICK 3 lotteries be drawn?",
    "On which date of each month should monthly Super JackPot lotteries be drawn?",
    "On which date of each month should monthly RAFFLE lotteries be drawn?",
};

// The prompt keeps its trailing blank, unlike kChoice, because the answer is appended directly to
// it.
struct Amount {
  std::string question;
  std::string prompt;
};

// In the order asked, which is not the order in the file: within a game all costs come before all
// prizes, while the file keeps each kind's four values together. Question 7, the daily time prize,
// thus follows the monthly costs on screen but lies at offset 14, right after the daily costs. The
// uneven wording ("KB cost", "KB Cost", "KB Prize (number of minutes)") is compared exactly.
const std::array<Amount, 28> kAmounts{{
    {"What is the Time Cost (in minutes) of a DAILY PICK 3 Ticket?", "Time cost (number of minutes): "},
    {"What is the KB Cost (in KiloBytes) of a DAILY PICK 3 Ticket?", "KB cost: "},
    {"What is the Time Cost (in minutes) of a WEEKLY PICK 3 Ticket?", "Time cost (number of minutes): "},
    {"What is the KB Cost (in KiloBytes) of a WEEKLY PICK 3 Ticket?", "KB cost: "},
    {"What is the Time Cost (in minutes) of a MONTHLY PICK 3 Ticket?", "Time cost (number of minutes): "},
    {"What is the KB Cost (in KiloBytes) of a MONTHLY PICK 3 Ticket?", "KB Cost: "},
    {"What is the Time Prize (in minutes) for a winning DAILY PICK 3 Ticket?", "Prize (number of minutes): "},
    {"What is the KB Prize for a winning DAILY PICK 3 Ticket?", "KB Prize: "},
    {"What is the Time Prize (in minutes) for a winning WEEKLY PICK 3 Ticket?", "Prize (number of minutes): "},
    {"What is the KB Prize for a winning WEEKLY PICK 3 Ticket?", "KB Prize (number of minutes): "},
    {"What is the Time Prize (in minutes) for a winning MONTHLY PICK 3 Ticket?", "Prize (number of minutes): "},
    {"What is the KB Prize for a winning MONTHLY PICK 3 Ticket?", "KB Prize (number of minutes): "},
    {"What is the Time Cost (in minutes) of a WEEKLY Super JackPot Ticket?", "Time cost (number of minutes): "},
    {"What is the KB Cost (in KiloBytes) of a WEEKLY Super JackPot Ticket?", "KB cost: "},
    {"What is the Time Cost (in minutes) of a MONTHLY Super JackPot Ticket?", "Time cost (number of minutes): "},
    {"What is the KB Cost (in KiloBytes) of a MONTHLY Super JackPot Ticket?", "KB Cost: "},
    {"What is the Time Prize (in minutes) for a winning WEEKLY Super JackPot Ticket?", "Prize (number of minutes): "},
    {"What is the KB Prize for a winning WEEKLY Super JackPot Ticket?", "KB Prize (number of minutes): "},
    {"What is the Time Prize (in minutes) for a winning MONTHLY Super JackPot Ticket?", "Prize (number of minutes): "},
    {"What is the KB Prize for a winning MONTHLY Super JackPot Ticket?", "KB Prize (number of minutes): "},
    {"What is the Time Cost (in minutes) of a WEEKLY RAFFLE Ticket?", "Time cost (number of minutes): "},
    {"What is the KB Cost (in KiloBytes) of a WEEKLY RAFFLE Ticket?", "KB cost: "},
    {"What is the Time Cost (in minutes) of a MONTHLY RAFFLE Ticket?", "Time cost (number of minutes): "},
    {"What is the KB Cost (in KiloBytes) of a MONTHLY RAFFLE Ticket?", "KB Cost: "},
    {"What is the Time Prize (in minutes) for a winning WEEKLY RAFFLE Ticket?", "Prize (number of minutes): "},
    {"What is the KB Prize for a winning WEEKLY RAFFLE Ticket?", "KB Prize (number of minutes): "},
    {"What is the Time Prize (in minutes) for a winning MONTHLY RAFFLE Ticket?", "Prize (number of minutes): "},
    {"What is the KB Prize for a winning MONTHLY RAFFLE Ticket?", "KB Prize (number of minutes): "},
}};

// Every line of the dialog that the cursor has left, as it stood then (trailing blanks cut).
class Transcript : public ScreenObserver {
 public:
  // Registers itself with the screen, so it must be created before the dialog runs and the screen
  // must outlive it.
  explicit Transcript(Screen& screen) : screen_(screen) { screen_.setObserver(this); }
  ~Transcript() override { screen_.setObserver(nullptr); }
  // Copies the row when it is finished, so later output cannot change the record. The row the
  // cursor still stands on is missing: a run that ends inside a field has that field's question as
  // its last line.
  void rowFinished(int row) override { lines.push_back(screen_.rowTextTrimmed(row)); }
  std::vector<std::string> lines;

 private:
  Screen& screen_;
};

// The rule is 24 characters long, as wide as the title above it.
std::vector<std::string> Title() { return {"DAZIZevude Configuration", std::string(24, '\xc4'), ""}; }

// Yields 11 lines, a count linesAfterWeekdays() relies on. The digit ends its row without an Enter
// from the user.
std::vector<std::string> WeekdayBlock(int question, char digit) {
  return {kWeekdayQuestions[question],
          "   0 - Sunday",
          "   1 - Monday",
          "   2 - Tuesday",
          "   3 - Wednesday",
          "   4 - Thursday",
          "   5 - Friday",
          "   6 - Saturday",
          "",
          std::string("Choose: ") + digit,
          ""};
}

void Append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
}

// The whole dialog as the lines show it: weekday digits, then the fields' final texts.
std::vector<std::string> FullTranscript(const std::string& weekdays, const std::array<std::string, 3>& dates,
                                        const std::array<std::string, 28>& amounts) {
  std::vector<std::string> lines = Title();
  for (int q = 0; q < 3; ++q) Append(lines, WeekdayBlock(q, weekdays[q]));
  for (int q = 0; q < 3; ++q) Append(lines, {kDateQuestions[q], kChoice + " " + dates[q], ""});
  for (int q = 0; q < 28; ++q) {
    // Each amount must be non-empty: the prompt ends in a blank, which the trimmed transcript
    // would have lost if nothing followed it.
    Append(lines, {kAmounts[q].question, kAmounts[q].prompt + amounts[q]});
    // The last amount has no blank line after it; the closing message follows directly.
    if (q < 27) lines.push_back("");
  }
  lines.push_back("Configuration complete.");
  return lines;
}

// Question n (1..28) answered n * 257 (bytes n, n, 0, 0), except 5 (-5), 27 (-27) and 28
// (99999, the widest the field takes).
std::array<std::string, 28> DistinctAmounts() {
  std::array<std::string, 28> amounts;
  // Distinct values, so two swapped fields cannot go unnoticed: question 3 gives 771, stored as 3,
  // 3, 0, 0.
  for (int n = 1; n <= 28; ++n) amounts[n - 1] = std::to_string(n * 257);
  // Indexes are one below the question numbers, so amounts[4] is question 5. The negatives check
  // the sign over all four bytes (-5 is FB FF FF FF), and 99999 needs a third byte (9F 86 01 00).
  amounts[4] = "-5";
  amounts[26] = "-27";
  amounts[27] = "99999";
  return amounts;
}

// Three different days, so that an answer stored for the wrong game shows.
const std::string kWeekdayAnswers = "350";
// Includes both limits of the allowed range, 1 and 28.
const std::array<std::string, 3> kDateAnswers{"17", "28", "1"};

// ZGAME.CFG for weekdays 3, 5, 0, dates 17, 28, 1 and DistinctAmounts().
const Bytes kDistinctFile = {
    3, 17, 5, 28, 0, 1,  // weekly Pick 3 day, monthly Pick 3 date, JackPot day and date, Raffle day and date
    // kind 1 Daily Pick 3: time cost q1, KB cost q2, time prize q7, KB prize q8 (offset 6)
    1, 1, 0, 0, 2, 2, 0, 0, 7, 7, 0, 0, 8, 8, 0, 0,
    // kind 2 Weekly Pick 3: q3, q4, q9, q10 (offset 22)
    3, 3, 0, 0, 4, 4, 0, 0, 9, 9, 0, 0, 10, 10, 0, 0,
    // kind 3 Monthly Pick 3: q5 (-5), q6, q11, q12 (offset 38)
    0xFB, 0xFF, 0xFF, 0xFF, 6, 6, 0, 0, 11, 11, 0, 0, 12, 12, 0, 0,
    // kind 4 Weekly Super JackPot: q13, q14, q17, q18 (offset 54)
    13, 13, 0, 0, 14, 14, 0, 0, 17, 17, 0, 0, 18, 18, 0, 0,
    // kind 5 Monthly Super JackPot: q15, q16, q19, q20 (offset 70)
    15, 15, 0, 0, 16, 16, 0, 0, 19, 19, 0, 0, 20, 20, 0, 0,
    // kind 6 Weekly Raffle: q21, q22, q25, q26 (offset 86)
    21, 21, 0, 0, 22, 22, 0, 0, 25, 25, 0, 0, 26, 26, 0, 0,
    // kind 7 Monthly Raffle: q23, q24, q27 (-27), q28 (99999) (offset 102)
    23, 23, 0, 0, 24, 24, 0, 0, 0xE5, 0xFF, 0xFF, 0xFF, 0x9F, 0x86, 0x01, 0x00,
};

// Each test gets a fresh directory, platform and door, so neither a file nor a config value
// carries over from one test to the next.
class ConfigureGamesTest : public ::testing::Test {
 protected:
  // Queue all keys before calling this: the fake keyboard does not wait for more, and running out
  // ends the dialog with kCtrlBreak.
  int run() {
    return ExitCodeOf([this] { ConfigureGames(door); });
  }
  void press(const std::string& keys) { fake.keyboard.press(keys); }
  // Typed over each preset, as on a first run.
  void pressAnswers(const std::string& weekdays, const std::array<std::string, 3>& dates,
                    const std::array<std::string, 28>& amounts) {
    // A weekday is taken on its single digit; an Enter here would stay in the queue and be read by
    // a later question.
    press(weekdays);
    // The Esc clears the preset first. Without it the digits would be appended: 25 in the field
    // and a typed 0 give 250.
    for (const std::string& date : dates) press(kEsc + date + kEnter);
    for (const std::string& amount : amounts) press(kEsc + amount + kEnter);
  }
  // The lines after the title and the three weekday blocks.
  std::vector<std::string> linesAfterWeekdays() const {
    // 36 is the title's 3 lines plus three weekday blocks of 11. All three weekdays must have been
    // answered, or the start would lie past the end of the lines.
    return {transcript.lines.begin() + 36, transcript.lines.end()};
  }
  const Screen& screen() const { return fake.console.screen(); }

  TemporaryDirectory directory;
  FakePlatform fake;
  Door door{fake.platform};
  // Declared last because it needs the fake's screen to exist, and so destroyed first, while that
  // screen is still there to be detached from.
  Transcript transcript{fake.screen()};
};

TEST_F(ConfigureGamesTest, OpeningScreen) {
  EXPECT_EQ(run(), exit_code::kCtrlBreak);  // the keys ran out at the first question

  const std::vector<std::string> rows{"DAZIZevude Configuration",
                                      std::string(24, '\xc4'),
                                      "",
                                      kWeekdayQuestions[0],
                                      "   0 - Sunday",
                                      "   1 - Monday",
                                      "   2 - Tuesday",
                                      "   3 - Wednesday",
                                      "   4 - Thursday",
                                      "   5 - Friday",
                                      "   6 - Saturday",
                                      "",
                                      "Choose: "};
  // Screen rows count from 1 and the vector from 0. Cutting the row to the expected width keeps
  // the blank after "Choose:" in the comparison; the trimmed check that follows shows that nothing
  // else stands there.
  for (int row = 1; row <= 13; ++row) EXPECT_EQ(screen().rowText(row).substr(0, rows[row - 1].size()), rows[row - 1]);
  EXPECT_EQ(screen().rowTextTrimmed(13), "Choose:");
  // The column comes first: (24, 2) is the last character of the rule. Title and rule share one
  // attribute, questions and prompts another.
  EXPECT_EQ(screen().cell(1, 1).attribute, 0x0B);
  EXPECT_EQ(screen().cell(24, 2).attribute, 0x0B);
  EXPECT_EQ(screen().cell(1, 4).attribute, 0x07);
  EXPECT_EQ(screen().cell(1, 13).attribute, 0x07);
  // "Choose: " fills columns 1 to 8, so the answer goes to column 9.
  EXPECT_EQ(screen().cursorColumn(), 9);
  EXPECT_EQ(screen().cursorRow(), 13);
}

// A weekday takes only the digits 0 to 6.
TEST_F(ConfigureGamesTest, WeekdayOnlyZeroToSix) {
  // Everything before the 5 must be ignored: digits above 6, a letter, Enter, a minus and two
  // extended keys. An accepted one would change the stored day, and an echoed one the "Choose: 5"
  // line.
  press("79x\r-" + kAltB + kUp + "5");

  EXPECT_EQ(run(), exit_code::kCtrlBreak);

  EXPECT_EQ(door.config.weeklyPick3Day, 5);
  std::vector<std::string> expected = Title();
  Append(expected, WeekdayBlock(0, '5'));
  expected.push_back(kWeekdayQuestions[1]);
  // 15 lines are the title's 3, the block's 11 and the next question, which shows that the 5 alone
  // moved the dialog on. The rest of the second block is left out of the comparison.
  EXPECT_EQ(std::vector<std::string>(transcript.lines.begin(), transcript.lines.begin() + 15), expected);
}

TEST_F(ConfigureGamesTest, EachWeekdayGoesToItsGame) {
  // Three different days, among them the limits 0 and 6.
  press("603");

  EXPECT_EQ(run(), exit_code::kCtrlBreak);

  EXPECT_EQ(door.config.weeklyPick3Day, 6);
  EXPECT_EQ(door.config.weeklyJackpotDay, 0);
  EXPECT_EQ(door.config.weeklyRaffleDay, 3);
}

// The lines end with the second date's question, because the keys run out in its field and that
// row is never finished.
struct DateCase {
  const char* name;
  std::string keys;  // for the first date question, preset 0
  uint8_t stored;
  std::vector<std::string> lines;  // from the question to the next question
};

void PrintTo(const DateCase& c, std::ostream* out) { *out << c.name; }

class DateCases : public ConfigureGamesTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(DateCases, DateIsCheckedAndStored) {
  const DateCase& c = GetParam();
  // The three zeros answer the weekdays, so the case's keys start at the first date.
  press("000" + c.keys);

  EXPECT_EQ(run(), exit_code::kCtrlBreak);

  EXPECT_EQ(door.config.monthlyPick3Date, c.stored);
  EXPECT_EQ(linesAfterWeekdays(), c.lines);
}

// Numbered by place in the whole dialog, where three weekday questions come first; the amounts' q1
// to q28 are counted separately.
const std::string kQ4 = kDateQuestions[0];
const std::string kQ5 = kDateQuestions[1];

// A refusal puts 28 in the field, which is why a second bare Enter succeeds in most refused cases.
// RefusedAgainUntilValid goes further: the preset 0 is refused, Esc empties the 28 and the empty
// field is refused as well, then Esc and 9 are accepted. The case names become test names, so they
// may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    ConfigureGames, DateCases,
    ::testing::Values(
        DateCase{"EnterOnTheFirstRunsZeroIsRefusedThenTwentyEightTaken", kEnter + kEnter, 28,
                 {kQ4, kChoice + " 0", kRejected, kQ4, kChoice + " 28", "", kQ5}},
        DateCase{"LeadingZero", kEsc + "05" + kEnter, 5, {kQ4, kChoice + " 05", "", kQ5}},
        DateCase{"One", kEsc + "1" + kEnter, 1, {kQ4, kChoice + " 1", "", kQ5}},
        DateCase{"TwentyNineIsRefused", kEsc + "29" + kEnter + kEnter, 28,
                 {kQ4, kChoice + " 29", kRejected, kQ4, kChoice + " 28", "", kQ5}},
        DateCase{"NegativeIsRefused", kEsc + "-3" + kEnter + kEnter, 28,
                 {kQ4, kChoice + " -3", kRejected, kQ4, kChoice + " 28", "", kQ5}},
        DateCase{"NotANumberIsRefused", kEsc + "1." + kEnter + kEnter, 28,
                 {kQ4, kChoice + " 1.", kRejected, kQ4, kChoice + " 28", "", kQ5}},
        DateCase{"RefusedAgainUntilValid", kEnter + kEsc + kEnter + kEsc + "9" + kEnter, 9,
                 {kQ4, kChoice + " 0", kRejected, kQ4, kChoice, kRejected, kQ4, kChoice + " 9", "", kQ5}},
        DateCase{"UpArrowEndsTheFieldLikeEnter", kEsc + "7" + kUp, 7, {kQ4, kChoice + " 7", "", kQ5}}),
    [](const ::testing::TestParamInfo<DateCase>& info) { return std::string(info.param.name); });

// A refused date comes back with 28 in the field.
TEST_F(ConfigureGamesTest, RefusedDateShows28) {
  press("000" + kEnter);

  EXPECT_EQ(run(), exit_code::kCtrlBreak);

  // Rows are counted back from the cursor, so the check does not depend on how far the screen has
  // scrolled.
  const int row = screen().cursorRow();
  EXPECT_EQ(screen().rowTextTrimmed(row), kChoice + " 28");
  EXPECT_EQ(screen().rowTextTrimmed(row - 1), kQ4);
  EXPECT_EQ(screen().rowTextTrimmed(row - 2), kRejected);
  // The prompt takes 39 columns, the blank one and "28" two, which leaves the cursor at 43, ready
  // to append.
  EXPECT_EQ(screen().cursorColumn(), 43);
}

// The preset is put into the config before the run, as if read from an earlier file, and is what
// the field first shows.
struct AmountCase {
  const char* name;
  int32_t preset;
  std::string keys;
  std::string shown;  // the prompt line when the field is left
  int32_t stored;
};

void PrintTo(const AmountCase& c, std::ostream* out) { *out << c.name; }

class AmountCases : public ConfigureGamesTest, public ::testing::WithParamInterface<AmountCase> {};

TEST_P(AmountCases, AmountIsStoredAsTyped) {
  const AmountCase& c = GetParam();
  // Valid dates let one Enter pass each date question. With 0 the first Enter would be refused,
  // and the keys meant for the amount would go to the wrong field.
  door.config.monthlyPick3Date = door.config.monthlyJackpotDate = door.config.monthlyRaffleDate = 1;
  door.config.price(GameKind::DailyPick3).timeCost = c.preset;
  press("000" + kEnter + kEnter + kEnter + c.keys);

  EXPECT_EQ(run(), exit_code::kCtrlBreak);

  EXPECT_EQ(door.config.price(GameKind::DailyPick3).timeCost, c.stored);
  const std::vector<std::string> lines = linesAfterWeekdays();
  // Nine lines for three dates (question, choice, blank), then four: the amount's question, its
  // prompt, a blank and the next question.
  ASSERT_EQ(lines.size(), 9u + 4u);
  EXPECT_EQ(lines[9], kAmounts[0].question);
  EXPECT_EQ(lines[10], c.shown);
  EXPECT_EQ(lines[11], "");
  EXPECT_EQ(lines[12], kAmounts[1].question);
}

// Amounts are not asked again as dates are: text that is no whole number, such as "1.5" or "5-",
// and an empty field are stored as 0. The field takes five characters, so the 6 of 123456 is lost
// and 12345 is stored.
INSTANTIATE_TEST_SUITE_P(
    ConfigureGames, AmountCases,
    ::testing::Values(AmountCase{"EnterKeepsThePreset", 250, kEnter, "Time cost (number of minutes): 250", 250},
                      AmountCase{"EscThenEnterStoresZero", 250, kEsc + kEnter, "Time cost (number of minutes):", 0},
                      AmountCase{"FractionStoresZero", 0, kEsc + "1.5" + kEnter, "Time cost (number of minutes): 1.5", 0},
                      AmountCase{"NegativeIsStored", 0, kEsc + "-5" + kEnter, "Time cost (number of minutes): -5", -5},
                      AmountCase{"NegativePresetIsShownWithItsSign", -42, kEnter, "Time cost (number of minutes): -42",
                                 -42},
                      AmountCase{"MinusAfterADigitStoresZero", 0, kEsc + "5-" + kEnter,
                                 "Time cost (number of minutes): 5-", 0},
                      AmountCase{"TypedAfterThePresetAppends", 25, "0" + kEnter, "Time cost (number of minutes): 250",
                                 250},
                      AmountCase{"FiveDigitsAtMost", 0, kEsc + "123456" + kEnter,
                                 "Time cost (number of minutes): 12345", 12345},
                      AmountCase{"DownArrowEndsTheFieldLikeEnter", 0, kEsc + "8" + kDown,
                                 "Time cost (number of minutes): 8", 8}),
    [](const ::testing::TestParamInfo<AmountCase>& info) { return std::string(info.param.name); });

// A first run writes every answer at its offset.
TEST_F(ConfigureGamesTest, AnswersAtTheirOffsets) {
  const std::array<std::string, 28> amounts = DistinctAmounts();
  pressAnswers(kWeekdayAnswers, kDateAnswers, amounts);

  EXPECT_EQ(run(), exit_code::kNormal);

  // Compares the whole file, so its length is checked along with each offset.
  EXPECT_EQ(ReadFileBytes("ZGAME.CFG"), kDistinctFile);
  EXPECT_EQ(transcript.lines, FullTranscript(kWeekdayAnswers, kDateAnswers, amounts));
  // No key may be left over, which would mean that a question was skipped or a field ended early.
  EXPECT_TRUE(fake.keyboard.exhausted());
}

// Enter at every question rewrites the same file.
TEST_F(ConfigureGamesTest, EnterRewritesTheSame) {
  WriteFileBytes("ZGAME.CFG", kDistinctFile);
  // Presets come from the config in memory, so the test decodes the image itself before the run.
  // The image must hold at least kSize bytes; it has 6 + 7 * 16 = 118.
  door.config = DecodeGameConfig(std::span<const uint8_t, GameConfig::kSize>(kDistinctFile.data(), GameConfig::kSize));
  // 31 Enters accept three dates and 28 amounts. The weekdays offer no preset and must be typed
  // again.
  press(kWeekdayAnswers + std::string(31, '\r'));

  EXPECT_EQ(run(), exit_code::kNormal);

  EXPECT_EQ(ReadFileBytes("ZGAME.CFG"), kDistinctFile);
  EXPECT_EQ(transcript.lines, FullTranscript(kWeekdayAnswers, kDateAnswers, DistinctAmounts()));
}

TEST_F(ConfigureGamesTest, ReplacesALongerFile) {
  // At 300 bytes it is longer than the 118 of the new file, so writing over it without truncating
  // would leave a tail of 0xAA.
  Bytes longer(300, 0xAA);
  WriteFileBytes("ZGAME.CFG", longer);
  pressAnswers(kWeekdayAnswers, kDateAnswers, DistinctAmounts());

  EXPECT_EQ(run(), exit_code::kNormal);

  EXPECT_EQ(ReadFileBytes("ZGAME.CFG"), kDistinctFile);
}

// Input ending before the last answer writes no file.
TEST_F(ConfigureGamesTest, EarlyEndWritesNoFile) {
  const std::array<std::string, 28> amounts = DistinctAmounts();
  press(kWeekdayAnswers);
  for (const std::string& date : kDateAnswers) press(kEsc + date + kEnter);
  for (int q = 0; q < 27; ++q) press(kEsc + amounts[q] + kEnter);
  // One Enter short of a complete run, the latest point at which the input can end.
  press(kEsc + amounts[27]);  // the last field is never finished

  EXPECT_EQ(run(), exit_code::kCtrlBreak);

  EXPECT_FALSE(PathExists("ZGAME.CFG"));
  // Question 27 is the last one finished. Each answer reaches the config as its field is left,
  // while the file waits for the end of the dialog.
  EXPECT_EQ(door.config.price(GameKind::MonthlyRaffle).timePrize, -27) << "the answers so far are only in memory";
}

// Input ending early leaves the existing file alone.
TEST_F(ConfigureGamesTest, EarlyEndKeepsTheFile) {
  WriteFileBytes("ZGAME.CFG", kDistinctFile);
  door.config = DecodeGameConfig(std::span<const uint8_t, GameConfig::kSize>(kDistinctFile.data(), GameConfig::kSize));
  // Each of these answers differs from the value in kDistinctFile, so even a partial write would
  // be noticed.
  press("111" + kEsc + "2" + kEnter + kEsc + "3" + kEnter + kEsc + "4" + kEnter + kEsc + "777" + kEnter);

  EXPECT_EQ(run(), exit_code::kCtrlBreak);

  EXPECT_EQ(door.config.price(GameKind::DailyPick3).timeCost, 777);
  EXPECT_EQ(ReadFileBytes("ZGAME.CFG"), kDistinctFile);
}

// A file that cannot be created is a run-time error.
TEST_F(ConfigureGamesTest, CannotCreateIsAnError) {
  // A directory of that name stands in the way, so creating the file fails whatever the user's
  // permissions are.
  std::filesystem::create_directory(InTestDirectory("ZGAME.CFG"));
  pressAnswers(kWeekdayAnswers, kDateAnswers, DistinctAmounts());

  // Called directly instead of through run(), so that the error itself reaches the check.
  EXPECT_THROW(ConfigureGames(door), RunTimeError);

  // The closing message must not appear when the file could not be written.
  EXPECT_NE(transcript.lines.back(), "Configuration complete.");
}

}  // namespace

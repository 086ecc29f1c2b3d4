#include "draw/draw_bulletin.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "data/door_log.h"
#include "data/game_kind.h"
#include "host/file_system.h"
#include "machine/program_end.h"
#include "util/number_text.h"
#include "util/text.h"
#include "util/weekday_name.h"

namespace {

// The door's colours: the banner's bright cyan for headings, the information screen's cyan
// text with bright red values, the separator in bright red, winners in bright yellow.
constexpr std::string_view kHeading = "\x1b[36;1m";
constexpr std::string_view kText = "\x1b[0m\x1b[36m";
constexpr std::string_view kValue = "\x1b[31;1m";
constexpr std::string_view kRuleColour = "\x1b[31;1m";
constexpr std::string_view kWinner = "\x1b[33;1m";

constexpr std::string_view kClearScreen = "\x1b[0m\x1b[2J\x1b[H";
constexpr std::string_view kReset = "\x1b[0m";

constexpr std::size_t kWidth = 79;
constexpr std::size_t kWinnerLines = 3;  // a longer list ends in "and N more"
constexpr std::string_view kIndent = "   ";

constexpr const char* kAnsiScratch = "DRAWANS!.TMP";
constexpr const char* kTextScratch = "DRAWTXT!.TMP";

struct Span {
  std::string_view colour;
  std::string text;
};
using Line = std::vector<Span>;

// An owner as a caller may see it: no trailing blanks, and no control byte that would
// break a line or start an escape sequence on the caller's terminal. A BBS shows the file
// through its own code interpreter, so what would start one of its codes is swapped for a
// look-alike: `|` (pipe colour codes) for the box-drawing bar, `@` (@-codes) for the
// ordinal "a", a backquote for an apostrophe; Ctrl-A (Synchronet) is a control byte.
std::string ShownName(const std::string& owner) {
  std::string name = Trim(owner);
  for (char& ch : name) {
    if (static_cast<uint8_t>(ch) < 32 || ch == '\x7f') ch = '?';
    if (ch == '|') ch = '\xb3';
    if (ch == '@') ch = '\xa6';
    if (ch == '`') ch = '\'';
  }
  return name;
}

// The winners of one game from `lead` on, names joined by commas and wrapped under the
// first; past `shown` names the rest are counted. A comma that ends a line stays within
// the width.
std::vector<Line> WrapWinners(const std::string& lead, const std::vector<std::string>& names, std::size_t shown,
                              int64_t total) {
  const std::string hang(lead.size(), ' ');
  std::vector<Line> lines;
  Line line{{kText, lead}};
  std::size_t width = lead.size();
  const auto place = [&](std::string_view separator, Span piece) {
    if (width + separator.size() + piece.text.size() > kWidth - 1) {
      if (separator.starts_with(',')) line.push_back({kText, ","});
      lines.push_back(std::move(line));
      line = {{kText, hang}};
      width = hang.size();
      separator = "";
    }
    if (!separator.empty()) line.push_back({kText, std::string(separator)});
    width += separator.size() + piece.text.size();
    line.push_back(std::move(piece));
  };
  for (std::size_t i = 0; i < shown; ++i) place(i == 0 ? "" : ", ", {kWinner, names[i]});
  if (total > static_cast<int64_t>(shown)) place(" ", {kText, "and " + DecimalText(total - static_cast<int64_t>(shown)) + " more"});
  lines.push_back(std::move(line));
  return lines;
}

// As many names as fit in a few lines; one name and the count of the others always do.
std::vector<Line> WinnerLines(const GameTally& game) {
  std::vector<std::string> names;
  for (const std::string& owner : game.winners) names.push_back(ShownName(owner));
  const std::string lead = std::string(kIndent) + (game.won == 1 ? "Winner: " : "Winners: ");
  for (std::size_t shown = names.size();; --shown) {
    std::vector<Line> lines = WrapWinners(lead, names, shown, game.won);
    if (lines.size() <= kWinnerLines || shown <= 1) return lines;
  }
}

Line DrawnValueLine(GameKind kind, const GameTally& game) {
  if (!IsRaffle(kind)) return {{kText, game.name + " - winning numbers: "}, {kValue, game.digits}};
  if (game.raffleNumber == 0) return {{kText, game.name + " - "}, {kValue, "no tickets sold"}};
  return {{kText, game.name + " - winning ticket: "}, {kValue, DecimalText(game.raffleNumber)}};
}

Line CountsLine(const GameTally& game) {
  Line line{{kText, std::string(kIndent)},
            {kValue, DecimalText(game.evaluated)},
            {kText, std::string(game.evaluated == 1 ? " ticket" : " tickets") + " evaluated, "}};
  if (game.won == 0) {
    line.push_back({kText, "no winners"});
  } else {
    line.push_back({kValue, DecimalText(game.won)});
    line.push_back({kText, game.won == 1 ? " winner" : " winners"});
  }
  return line;
}

void AddDrawnGame(std::vector<Line>& lines, GameKind kind, const GameTally& game) {
  lines.push_back(DrawnValueLine(kind, game));
  lines.push_back(CountsLine(game));
  if (game.won == 0) return;
  for (Line& line : WinnerLines(game)) lines.push_back(std::move(line));
  if (IsRaffle(kind))
    lines.push_back({{kText, std::string(kIndent) + "Pot paid: "},
                     {kValue, DecimalText(game.potMinutes)},
                     {kText, " minutes and "},
                     {kValue, DecimalText(game.potKbytes)},
                     {kText, " KBytes"}});
}

// Worded as the information screen words the draw days.
Line NextDrawLine(GameKind kind, const GameTally& game, const GameConfig& config) {
  const auto weekly = [&](uint8_t weekday) {
    return Line{{kText, game.name + " winning numbers are drawn every "}, {kValue, WeekdayName(weekday)}};
  };
  const auto monthly = [&](uint8_t date) {
    return Line{{kText, game.name + " winning numbers are drawn on day #"},
                {kValue, DecimalText(date)},
                {kText, " of each month."}};
  };
  const DrawDay draw = DrawDayOf(kind, config);
  switch (draw.cycle) {
    case DrawCycle::kNightly: break;
    case DrawCycle::kWeekly: return weekly(draw.day);
    case DrawCycle::kMonthly: return monthly(draw.day);
  }
  return {{kText, game.name + " winning numbers are drawn every night"}};
}

std::vector<Line> Lay(const DrawTally& tally, const GameConfig& config, const std::string& longDate) {
  const Line rule{{kRuleColour, RepeatChar(static_cast<int16_t>(kWidth), '\xc4')}};
  std::vector<Line> lines{{{kHeading, "DAZIZevude Lottery Games - Winning Numbers of " + longDate}}, rule, {}};
  for (const GameKind kind : kGameKinds)
    if (tally.game(kind).drawnTonight) AddDrawnGame(lines, kind, tally.game(kind));
  bool heading = false;
  for (const GameKind kind : kGameKinds) {
    if (tally.game(kind).drawnTonight) continue;
    if (!heading) lines.insert(lines.end(), {{}, {{kHeading, "Not drawn tonight:"}}});
    heading = true;
    lines.push_back(NextDrawLine(kind, tally.game(kind), config));
  }
  lines.insert(lines.end(), {{}, rule});
  return lines;
}

// A colour is sent where it changes and at the start of every line, so a line shows in its
// own colours even after a BBS's pause prompt has changed them.
std::string Render(const std::vector<Line>& lines, bool ansi) {
  std::string out = ansi ? std::string(kClearScreen) : "";
  for (const Line& line : lines) {
    std::string_view colour;
    for (const Span& span : line) {
      if (span.text.empty()) continue;
      if (ansi && span.colour != colour) out += span.colour;
      colour = span.colour;
      out += span.text;
    }
    out += "\r\n";
  }
  if (ansi) out += kReset;
  return out;
}

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Written whole under a scratch name made anew and synced before the rename over the old
// file, so the name always holds one whole bulletin, last night's or tonight's, with the
// owner and mode the sysop gave it.
void ReplaceWhole(const char* name, const char* scratch, const std::string& bytes) {
  DosFile file(scratch, DosFile::Mode::kCreateNew);
  file.writeAt(0, Bytes(bytes));
  if (!file.takeOwnerAndModeOf(name))
    LogEvent(std::string("draw bulletin ") + name + " keeps its mode but not its owner: changing it is not permitted");
  file.sync();
  file.close();
  RenameFile(scratch, name);
}

bool Publish(LocalConsole& console, const char* name, const char* scratch, const std::string& bytes) {
  try {
    ReplaceWhole(name, scratch, bytes);
    return true;
  } catch (const RunTimeError& error) {
    RemoveScratchFile(scratch);
    const std::string what =
        std::string(name) + " not written: run-time error " + DecimalText(error.code) + ": " + error.detail;
    LogEvent("bulletin " + what);
    console.writePlain("Bulletin " + what);
    console.writeLineEnd();
    return false;
  }
}

}  // namespace

DrawBulletin ComposeDrawBulletin(const DrawTally& tally, const GameConfig& config, const std::string& longDate) {
  const std::vector<Line> lines = Lay(tally, config, longDate);
  return {Render(lines, true), Render(lines, false)};
}

bool PublishDrawBulletin(LocalConsole& console, const GameConfig& config, const DrawTally& tally,
                         const std::string& longDate) {
  const DrawBulletin bulletin = ComposeDrawBulletin(tally, config, longDate);
  const bool ansi = Publish(console, kDrawAnsiFile, kAnsiScratch, bulletin.ansi);
  const bool plain = Publish(console, kDrawTextFile, kTextScratch, bulletin.plain);
  return ansi && plain;
}

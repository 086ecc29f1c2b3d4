#pragma once
// What tonight's draw gave and found, game by game, kept for the bulletin. Counting a
// ticket is an increment; only a winner's name is stored, and only as many names as a
// bulletin can show, so a night of a million tickets costs no more memory than a quiet one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/game_kind.h"
#include "data/lottery_records.h"

struct GameTally {
  std::string name;           // "Daily Pick 3"
  bool drawnTonight = false;  // its tickets are evaluated on this run
  std::string digits;         // the winning digits of a Pick 3 or Super JackPOT game
  int32_t raffleNumber = 0;   // a raffle's winning number; 0 when no ticket was sold
  int64_t evaluated = 0;
  int64_t won = 0;
  std::vector<std::string> winners;  // owners as stored, the first kWinnersNamed of them
  int32_t potMinutes = 0;            // a raffle's pot as paid to its winner
  int32_t potKbytes = 0;
};

class DrawTally {
 public:
  // More than the bulletin ever names for one game.
  static constexpr std::size_t kWinnersNamed = 64;

  int64_t purged = 0;  // finished tickets the purge removed

  int64_t evaluated() const { return Sum(&GameTally::evaluated); }
  int64_t won() const { return Sum(&GameTally::won); }

  GameTally& game(GameKind kind) { return games_.at(Index(kind)); }
  const GameTally& game(GameKind kind) const { return games_.at(Index(kind)); }

  void countEvaluated(GameKind kind) { ++game(kind).evaluated; }

  // `ticket` as it goes back to the file: settled, and for a raffle with its pot.
  void countWinner(GameKind kind, const TicketRecord& ticket) {
    GameTally& tally = game(kind);
    ++tally.won;
    if (tally.winners.size() < kWinnersNamed) tally.winners.push_back(ticket.owner.str());
    if (IsRaffle(kind)) {
      tally.potMinutes = ticket.timeAmount;
      tally.potKbytes = ticket.kbAmount;
    }
  }

 private:
  static std::size_t Index(GameKind kind) { return static_cast<std::size_t>(kind) - 1; }
  int64_t Sum(int64_t GameTally::*count) const {
    int64_t total = 0;
    for (const GameTally& game : games_) total += game.*count;
    return total;
  }

  std::array<GameTally, 7> games_;
};

#pragma once
// What the program keeps in memory for one run. Screens are free functions taking Door&;
// a change of these records on disk is one call into data/, which holds the order of writes.

#include <cstdint>
#include <optional>
#include <string>

#include "caller/caller.h"
#include "data/bank_records.h"
#include "data/held_record.h"
#include "data/lottery_records.h"

// Where the BBS left this run's caller: the drop file (a DOS name in the door directory, or
// the path the command line gave) and the node number (0: none given).
struct HandOver {
  std::string dropFile = "DORINFO1.DEF";
  int node = 0;
  bool fromBbs = false;  // the command line named the hand-over: never the configuration dialog
  bool remote = false;   // --remote: the caller is on the standard streams whatever the port says
};

struct Door : Caller {
  explicit Door(Platform& platform) : Caller(platform) {}

  HandOver handOver;
  bool lineOpen = false;    // the drop file's port is initialised
  bool handedLine = false;  // the line is the socket DOOR32.SYS names, not the standard streams
  bool inMainMenu = false;  // past the start: an ending from here on has its own words
  GameConfig config{};
  RaffleCounters counters{0, 0, 0, 0};  // all zero until GAMEDATA.DAT is loaded
  TicketRecord ticket;
  LotteryAccount lottery;
  int32_t lotteryIndex = 0;
  BankAccountRecord bank;
  int32_t bankIndex = 0;
  // The caller's two records as this run last read or wrote them, so a change under the
  // lock can tell whether another session of the same caller wrote them since.
  std::optional<LotteryAccount> lotterySeen;
  std::optional<BankAccountRecord> bankSeen;
};

// The caller's records as a change of money in data/ takes them.
inline HeldRecord<BankAccountRecord> HeldBank(Door& door) { return {door.bank, door.bankSeen, door.bankIndex}; }
inline HeldRecord<LotteryAccount> HeldLottery(Door& door) { return {door.lottery, door.lotterySeen, door.lotteryIndex}; }

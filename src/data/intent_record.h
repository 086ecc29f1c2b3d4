#pragma once
// ZGINTENT.DAT in the door directory: a change of money (a sale, a prize credit, a
// transfer) written down before its first write and cleared after its last, so that a run
// killed part-way never leaves minutes or KBytes lost or made. The file stays once made, its
// bytes zero while no change is under way.
//
// The order the recovery relies on:
//   1. every record the change touches is read under the game lock (and the caller's bank
//      record lock), and each write's bytes before and after are worked out;
//   2. the intent record holding all of them is written, its first byte last, so that it
//      stands only once whole;
//   3. the writes are made in their order; one of them is the change's commit (the sale's
//      ticket append, the credit's ticket mark, the transfer's lottery debit);
//   4. the intent record is cleared (its bytes zeroed).
// Whoever takes the game lock next and finds the record (the run holding the lock died, or
// failed on an error) looks at the commit write: made, and every other write not yet made
// is made; not made, and every write already made is put back. A write whose place holds
// neither its before nor its after bytes was changed by another program since (the bank
// door takes none of our locks); it is left as it is and the door log says so. A record cut
// short (the run died writing it) stands for a change not begun, and is dropped.
// The record is not synced: a killed run's writes stay in the system's cache for the next
// run to read, the record's with them. Against a power cut a synced record alone buys
// nothing, since the writes it covers are not synced either (nor are the door's other
// files), and its sync cost a millisecond of every sale under the game lock. It is cleared
// by zeroing, not by emptying the file: ext4 puts a file cut shorter on its orphan list
// in the journal, and that cost a third of a sale's time under the lock.
// Only one change is ever under way, since each is made under the game lock: one file serves
// every node.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/counted_string.h"
#include "data/door_files.h"
#include "data/game_lock.h"

enum class IntentKind : uint8_t { kSale = 1, kPrizeCredit = 2, kTransfer = 3 };

// The shared files a change writes, by the code stored for them.
enum class IntentFile : uint8_t {
  kTickets = 1,         // TICKETS.DAT
  kCounters = 2,        // GAMEDATA.DAT
  kLotteryAccounts = 3, // USERDATA.DAT
  kBankAccounts = 4,    // DEPOSIT.DAT
  kBankbook = 5,        // BANKBOOK.DAT
};

struct PlannedWrite {
  IntentFile file = IntentFile::kTickets;
  bool append = false;  // written at `offset`, the end of the file's whole records when planned
  int64_t offset = 0;   // in bytes
  std::vector<uint8_t> before;  // what the place held (empty for an append)
  std::vector<uint8_t> after;
  bool operator==(const PlannedWrite&) const = default;
};

struct IntentRecord {
  IntentKind kind = IntentKind::kSale;
  CountedString<35> caller;  // for the door log
  uint8_t commit = 0;        // index into writes
  std::vector<PlannedWrite> writes;  // in the order they are made
  bool operator==(const IntentRecord&) const = default;
};

// Layout, little-endian: "ZI", version 1, kind, caller (36 bytes: length and 35 characters),
// commit, number of writes; each write: file, append flag, offset (8 bytes), length of
// before (2 bytes) and its bytes, length of after (2 bytes) and its bytes; then the sum of
// all bytes before it as a 32-bit number, so a record cut short is told from a whole one.
// A file whose first byte is zero holds none.
std::vector<uint8_t> Encode(const IntentRecord& intent);
// Empty for bytes that do not begin with a whole record. What follows the record (the
// zeroed rest of a longer one cleared before) is not part of it.
std::optional<IntentRecord> DecodeIntent(std::span<const uint8_t> bytes);

// What a write of the change would replace: `size` bytes at `offset`, fewer where the file
// ends first, none when it is missing.
std::vector<uint8_t> BytesAt(IntentFile file, int64_t offset, std::size_t size);

// Makes the change whole under the game lock (and the bank record lock of a bank write)
// already held: writes the intent record, makes
// the writes, clears the record. When a write fails, the change is completed or undone as
// the recovery would, here and now, and the error goes on; true then tells that the commit
// write had been made (and so the change completed).
struct ChangeFailure {
  bool committed = false;
};
void MakeChange(Platform& platform, const IntentRecord& intent, ChangeFailure* failure);

// Completes or undoes a change a run left behind (see above); nothing when there is none.
// Called by the game lock as soon as it is taken.
void ResolveLeftoverChange(Platform& platform, const LockTalk& talk);

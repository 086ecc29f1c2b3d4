#pragma once
// The first step of every draw run: keep only the tickets that still matter to someone
// (not yet drawn, or drawn and not yet reviewed), in their order. TICKETS.DAT is replaced
// in one step, so a crash leaves either the old file or the new one.

#include <cstdint>
#include <functional>
#include <span>

#include "data/record_file.h"
#include "machine/platform.h"

class TicketPurge {
 public:
  // Shows the purge line and opens the old file and a new one beside it.
  explicit TicketPurge(Platform& platform);
  // A new file that never took the old one's place is removed.
  ~TicketPurge();
  TicketPurge(const TicketPurge&) = delete;
  TicketPurge& operator=(const TicketPurge&) = delete;

  // Each block's kept records, which `keep` may change in place before they go to the new file.
  using KeepBlock = std::function<void(std::span<uint8_t> records)>;

  // Copies the kept tickets and puts the new file in place of the old. Returns how many
  // tickets were removed.
  int64_t run(const KeepBlock& keep = {});

  // run() in two steps, for a caller that records the new file before it replaces the old:
  // copy() leaves the new file whole on disk, with the old one's owner and mode, and returns
  // how many tickets were removed; `keep` sees only the tickets before record `keepBelow`
  // (-1: all of them), the others are copied as they are. newIdentity() is what
  // TICKETS.DAT's identity becomes once replace() has put the new file in its place.
  int64_t ticketCount();  // the old file's whole records
  int64_t copy(const KeepBlock& keep = {}, int64_t keepBelow = -1);
  uint64_t newIdentity() { return scratch_.identity(); }
  void replace();

 private:
  RecordFile scratch_;
  RecordFile tickets_;
  bool replaced_ = false;
};

// The purge alone. Returns how many tickets were removed.
int64_t PurgeTickets(Platform& platform);

#pragma once
// The first step of every draw run: keep only the tickets that still matter to someone
// (not yet drawn, or drawn and not yet reviewed), in their order. TICKETS.DAT is replaced
// in one step, so a crash leaves either the old file or the new one.

#include <cstdint>
#include <functional>
#include <span>

#include "data/record_file.h"
#include "platform/platform.h"

class TicketPurge {
 public:
  // Shows the purge line and opens the old file and a new one beside it.
  explicit TicketPurge(Platform& platform);

  // Each block's kept records, which `keep` may change in place before they go to the new file.
  using KeepBlock = std::function<void(std::span<uint8_t> records)>;

  // Copies the kept tickets and puts the new file in place of the old. Returns how many
  // tickets were removed.
  int64_t run(const KeepBlock& keep = {});

 private:
  RecordFile scratch_;
  RecordFile tickets_;
};

// The purge alone. Returns how many tickets were removed.
int64_t PurgeTickets(Platform& platform);

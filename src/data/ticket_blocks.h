#pragma once
// TICKETS.DAT scanned in large blocks: a run over a million tickets costs a few hundred
// read calls and a fixed buffer, whatever the size of the file. The draw and the review
// both read the file this way.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

#include "data/door_files.h"
#include "data/lottery_records.h"
#include "data/record_file.h"
#include "machine/program_end.h"

inline constexpr std::size_t kTicketsPerBlock = 4096;

// What a scan does when the file yields no record before its counted end (cut short by
// another program since it was counted).
enum class ShortTickets {
  kFail,  // a run-time error: the draw must not settle a night on part of the file
  kEnd,   // the scan ends there: the review shows what there is
};

// Calls visit(block, firstIndex, records) for each block of the file's whole records from
// record `from`, read into the `buffers` in turn (each a multiple of the record size, all
// of one size), so that one block can be handed on (to be written behind) while the next is
// read. A trailing partial record is never read. A visit that returns bool stops the scan by
// returning false. Returns the file's record count as it was when the scan began.
template <typename Visit>
int64_t ForEachTicketBlockInTurn(RecordFile& tickets, std::span<const std::span<uint8_t>> buffers, Visit visit,
                                 int64_t from = 0, ShortTickets whenShort = ShortTickets::kFail) {
  const std::size_t capacity = buffers.front().size() / TicketRecord::kSize;
  const int64_t count = tickets.recordCount();
  std::size_t turn = 0;
  for (int64_t first = from; first < count; turn = (turn + 1) % buffers.size()) {
    const std::span<uint8_t> buffer = buffers[turn];
    const auto wanted = static_cast<std::size_t>(std::min<int64_t>(count - first, static_cast<int64_t>(capacity)));
    tickets.seek(first);
    const std::size_t records = tickets.readSome(buffer.first(wanted * TicketRecord::kSize));
    if (records == 0) {
      if (whenShort == ShortTickets::kEnd) break;
      throw RunTimeError{dos_error::kReadError, std::string(kTicketsFile) + ": read past the end"};
    }
    const std::span<uint8_t> block = buffer.first(records * TicketRecord::kSize);
    if constexpr (std::is_same_v<decltype(visit(block, first, records)), bool>) {
      if (!visit(block, first, records)) break;
    } else {
      visit(block, first, records);
    }
    first += static_cast<int64_t>(records);
  }
  return count;
}

// As ForEachTicketBlockInTurn with one buffer: visit(firstIndex, records) finds the block at
// the start of `buffer`.
template <typename Visit>
int64_t ForEachTicketBlock(RecordFile& tickets, std::span<uint8_t> buffer, Visit visit, int64_t from = 0,
                           ShortTickets whenShort = ShortTickets::kFail) {
  const std::span<uint8_t> only[] = {buffer};
  return ForEachTicketBlockInTurn(
      tickets, only, [&](std::span<uint8_t>, int64_t first, std::size_t records) { return visit(first, records); },
      from, whenShort);
}

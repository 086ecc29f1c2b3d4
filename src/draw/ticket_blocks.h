#pragma once
// TICKETS.DAT scanned in large blocks: a run over a million tickets costs a few hundred
// read calls and a fixed buffer, whatever the size of the file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "data/lottery_files.h"
#include "data/lottery_records.h"
#include "data/record_file.h"
#include "machine/program_end.h"

inline constexpr std::size_t kTicketsPerBlock = 4096;

// Calls visit(firstIndex, records) for each block of the file's whole records, read into
// `buffer` (a multiple of the record size). A trailing partial record is never read.
template <typename Visit>
void ForEachTicketBlock(RecordFile& tickets, std::span<uint8_t> buffer, Visit visit) {
  const std::size_t capacity = buffer.size() / TicketRecord::kSize;
  const int64_t count = tickets.recordCount();
  for (int64_t first = 0; first < count;) {
    const auto wanted = static_cast<std::size_t>(std::min<int64_t>(count - first, static_cast<int64_t>(capacity)));
    tickets.seek(first);
    const std::size_t records = tickets.readSome(buffer.first(wanted * TicketRecord::kSize));
    if (records == 0) throw RunTimeError{dos_error::kReadError, std::string(kTicketsFile) + ": read past the end"};
    visit(first, records);
    first += static_cast<int64_t>(records);
  }
}

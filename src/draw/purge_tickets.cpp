#include "draw/purge_tickets.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "data/door_log.h"
#include "data/door_files.h"
#include "data/lottery_records.h"
#include "data/record_file.h"
#include "data/ticket_blocks.h"
#include "host/block_writer.h"
#include "host/file_system.h"
#include "machine/program_end.h"
#include "host/read_buffer.h"

namespace {

// About 8 MB of tickets.
constexpr int64_t kDropCachedRecords = 8 * 1024 * 1024 / TicketRecord::kSize;

bool StillMatters(uint8_t state) {
  return state == static_cast<uint8_t>(TicketState::NotProcessed) ||
         state == static_cast<uint8_t>(TicketState::Losing) || state == static_cast<uint8_t>(TicketState::Winning);
}

// Moves the kept records of a block to its front; returns how many there are.
std::size_t KeepStillMattering(std::span<uint8_t> block, std::size_t records) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < records; ++i) {
    const uint8_t* record = block.data() + i * TicketRecord::kSize;
    if (!StillMatters(record[ticket_field::kState])) continue;
    if (kept != i) std::copy_n(record, TicketRecord::kSize, block.data() + kept * TicketRecord::kSize);
    ++kept;
  }
  return kept;
}

RecordFile OpenScratch(Platform& platform) {
  platform.console.writePlain("Please wait...Deleting Old Tickets...");
  platform.console.writeLineEnd();
  // Made anew: a stale one, or a link planted under its name, is removed first.
  RecordFile scratch = RecordFile::CreateNew(kPurgeScratchFile, TicketRecord::kSize);
  // The new file must be on disk before its rename; flushing it as it grows keeps that
  // wait from adding the whole file's flush to the run.
  scratch.syncWhileWriting();
  return scratch;
}

// The constructor's failure runs no destructor: the new file goes here.
RecordFile OpenTicketsOrDropScratch() {
  try {
    return RecordFile::Open(kTicketsFile, TicketRecord::kSize);
  } catch (const RunTimeError&) {
    RemoveScratchFile(kPurgeScratchFile);
    throw;
  }
}

}  // namespace

TicketPurge::TicketPurge(Platform& platform)
    : scratch_(OpenScratch(platform)), tickets_(OpenTicketsOrDropScratch()) {}

TicketPurge::~TicketPurge() {
  if (!replaced_) RemoveScratchFile(kPurgeScratchFile);
}

int64_t TicketPurge::run(const KeepBlock& keep) {
  const int64_t purged = copy(keep);
  replace();
  return purged;
}

int64_t TicketPurge::ticketCount() { return tickets_.recordCount(); }

int64_t TicketPurge::copy(const KeepBlock& keep, int64_t keepBelow) {
  // Two blocks in turn: one's kept tickets go to the new file on a thread of their own
  // while the next is read and drawn. The draw's work and the writes overlapped took a
  // tenth to a fifth off a run over millions of tickets.
  ReadBuffer firstBuffer(kTicketsPerBlock * TicketRecord::kSize);
  ReadBuffer secondBuffer(kTicketsPerBlock * TicketRecord::kSize);
  const std::span<uint8_t> buffers[] = {firstBuffer.bytes(), secondBuffer.bytes()};
  BlockWriter writer([this](std::span<const uint8_t> records) { scratch_.append(records); });
  int64_t purged = 0;
  int64_t cachedFrom = 0;
  ForEachTicketBlockInTurn(tickets_, buffers, [&](std::span<uint8_t> block, int64_t firstIndex, std::size_t records) {
    // The old file is read once and then replaced: the host may let its pages go as the
    // copy passes them, and give them to the new file and the report while they are warm.
    // Freshly allocated ones cost a 16M-ticket draw up to half its time on a virtual
    // machine that hands its free memory back to its host. Let go of a few megabytes at a
    // time, since each call makes the kernel drain its page lists on every processor.
    const int64_t readTo = firstIndex + static_cast<int64_t>(records);
    if (readTo - cachedFrom >= kDropCachedRecords) {
      tickets_.dropCachedRecords(cachedFrom, readTo - cachedFrom);
      cachedFrom = readTo;
    }
    // How many kept records come from the tickets `keep` is for: the kept ones stay in order.
    const int64_t past = keepBelow < 0 ? 0 : firstIndex + static_cast<int64_t>(records) - keepBelow;
    const std::size_t later = static_cast<std::size_t>(std::clamp<int64_t>(past, 0, static_cast<int64_t>(records)));
    std::size_t keptLater = 0;
    for (std::size_t i = records - later; i < records; ++i)
      keptLater += StillMatters(block[i * TicketRecord::kSize + ticket_field::kState]) ? 1 : 0;
    const std::size_t kept = KeepStillMattering(block, records);
    purged += static_cast<int64_t>(records - kept);
    const auto keptRecords = block.first(kept * TicketRecord::kSize);
    if (keep && kept > keptLater) keep(keptRecords.first((kept - keptLater) * TicketRecord::kSize));
    // A block with nothing kept hands nothing, but the next read reuses the buffer the
    // block before this one may still be written from.
    if (kept == 0) {
      writer.awaitWritten();
    } else {
      writer.hand(keptRecords);
    }
  });
  writer.awaitWritten();
  tickets_.close();

  // The old file stays in place until the new one is complete on disk, and the rename
  // replaces it in one step: a crash at any point leaves one whole TICKETS.DAT. The nodes
  // must go on writing it whoever runs the draw (root under cron, say).
  if (!scratch_.takeOwnerAndModeOf(kTicketsFile))
    LogEvent(std::string("purge: ") + kTicketsFile + " keeps its mode but not its owner: changing it is not permitted");
  scratch_.sync();
  return purged;
}

void TicketPurge::replace() {
  scratch_.close();
  RenameFile(kPurgeScratchFile, kTicketsFile);
  replaced_ = true;
}

int64_t PurgeTickets(Platform& platform) { return TicketPurge(platform).run(); }

/*
 * Loads and saves the raffle counters as the single record at index 0 of their file, and makes the
 * first counters record and the tickets file when a node starts without them.
 */
#include "data/node_store.h"

#include "data/lottery_files.h"
#include "data/record_at.h"
#include "data/record_file.h"
#include "machine/program_end.h"
#include "util/text.h"

RaffleCounters LoadCounters() { return LoadRecordAt<RaffleCounters>(kCountersFile, 0, DecodeRaffleCounters); }

void SaveCounters(const RaffleCounters& counters) { SaveRecordAt(kCountersFile, 0, counters); }

RaffleCounters LoadOrCreateCounters(bool justCreated) {
  if (justCreated) {
    RecordFile file = RecordFile::Open(kCountersFile, RaffleCounters::kSize);
    // Still empty means no other node has written the first record; otherwise its counters are
    // loaded below, not reset.
    if (file.byteLength() == 0) {
      const RaffleCounters fresh{0, 0, 1000, 1000};
      try {
        file.append(Encode(fresh));
        file.close();
      } catch (const RunTimeError&) {
        // An empty or partial GAMEDATA.DAT would fail every later start: none at all, and
        // the next run makes it again.
        try {
          EraseFile(kCountersFile);
        } catch (const RunTimeError&) {
        }
        // Rethrows the write's error; one from the erase was dropped above.
        throw;
      }
      return fresh;
    }
    file.close();
  }
  return LoadCounters();
}

void CreateTicketsFileIfMissing() {
  if (FileExists(kTicketsFile)) return;
  RecordFile::Create(kTicketsFile, TicketRecord::kSize).close();
}

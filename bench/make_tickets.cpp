// Writes a draw-run node into the current directory: TICKETS.DAT with `count` tickets
// (default 1,000,000) in every state and kind, then `own` waiting tickets of `owner` at the
// very end (a caller whose review must read the whole file first), ZGAME.CFG scheduling every game for today,
// and GAMEDATA.DAT matching the raffle tickets. Standalone, so the benchmark script can
// build it with a bare compiler when the bench targets are not configured.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kTicketSize = 57;
constexpr int32_t kRafflePeriodTickets = 60000;  // within the draw's 16-bit count

void PutInt32(std::vector<uint8_t>& out, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(bits >> shift));
}

void PutCounted(std::vector<uint8_t>& out, std::size_t capacity, const std::string& text) {
  out.push_back(static_cast<uint8_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), capacity - text.size(), 0);
}

void WriteWhole(const char* name, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(name, "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
    std::perror(name);
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
  const std::string owner = argc > 3 ? argv[2] : "";
  const long own = argc > 3 ? std::atol(argv[3]) : 0;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const auto weekday = static_cast<uint8_t>(local.tm_wday);
  const auto date = static_cast<uint8_t>(local.tm_mday <= 28 ? local.tm_mday : 28);

  std::vector<uint8_t> config{weekday, date, weekday, date, weekday, date};
  for (int kind = 1; kind <= 7; ++kind) {
    PutInt32(config, kind);       // timeCost
    PutInt32(config, 10 * kind);  // kbCost
    PutInt32(config, 100);        // timePrize
    PutInt32(config, 1000);       // kbPrize
  }
  WriteWhole("ZGAME.CFG", config);

  FILE* tickets = std::fopen("TICKETS.DAT", "wb");
  if (tickets == nullptr) {
    std::perror("TICKETS.DAT");
    return 1;
  }
  // State by position: most waiting (60%), then 10% each lost, lost and seen, won, credited.
  constexpr uint8_t kStates[10] = {1, 1, 1, 2, 1, 1, 3, 4, 1, 5};
  int32_t weeklySold = 0;
  int32_t monthlySold = 0;
  uint32_t seed = 12345;
  std::vector<uint8_t> block;
  block.reserve(4096 * kTicketSize);
  for (long i = 0; i < count + own; ++i) {
    const bool theirs = i >= count;
    const uint8_t state = theirs ? 1 : kStates[i % 10];
    auto kind = static_cast<uint8_t>(theirs ? 1 + i % 5 : i / 10 % 7 + 1);
    int32_t number = 0;
    if (kind == 6 || kind == 7) {
      int32_t& sold = kind == 6 ? weeklySold : monthlySold;
      if (state == 1 && sold < kRafflePeriodTickets)
        number = 1000 + sold++;
      else if (state == 1)
        kind = 1;
      else
        number = 1000;
    }
    std::string numbers;
    if (kind <= 5) {
      for (int d = 0; d < (kind >= 4 ? 5 : 3); ++d) {
        seed = seed * 1103515245u + 12345u;
        numbers += static_cast<char>('0' + (seed >> 16) % 10);
      }
    }
    PutCounted(block, 35, theirs ? owner : "Caller " + std::to_string(i % 5000));
    block.push_back(0);
    block.push_back(state);
    block.push_back(kind);
    PutInt32(block, number);
    PutInt32(block, kind);
    PutInt32(block, 10 * kind);
    PutCounted(block, 5, numbers);
    if (block.size() >= 4096 * kTicketSize || i + 1 == count + own) {
      if (std::fwrite(block.data(), 1, block.size(), tickets) != block.size()) {
        std::perror("TICKETS.DAT");
        return 1;
      }
      block.clear();
    }
  }
  if (std::fclose(tickets) != 0) {
    std::perror("TICKETS.DAT");
    return 1;
  }

  std::vector<uint8_t> counters;
  PutInt32(counters, weeklySold);
  PutInt32(counters, monthlySold);
  PutInt32(counters, 1000 + weeklySold);
  PutInt32(counters, 1000 + monthlySold);
  WriteWhole("GAMEDATA.DAT", counters);
  return 0;
}

#pragma once
// A sale left by a node waiting for the game lock to the node that holds it, which makes it
// in the same hold and change of money as its own (data/ticket_sale.h), several nodes' sales
// in one hold. With every node of a busy host queueing, each came to its turn cold and the
// turns' handovers idled the lock; one hold for several sales is what lets 32 nodes sell
// more than 8. Only nodes of one host and one user meet here (host/sale_hand_over_slots.h);
// others wait their turn as ever.
//
// Kill-safety stays the change record's: the holder's sales are one change, completed or
// undone whole. What the poster must learn is which: the holder tells it in the slot, and a
// holder that stopped first (killed) left in it the caller's USERDATA.DAT record as it was
// before the change and as the change writes it, which no other node writes meanwhile; the
// poster, holding the lock after the leftover change was settled, reads which is there.

#include <array>
#include <cstdint>
#include <vector>

#include "data/bank_records.h"
#include "data/game_lock.h"
#include "data/lottery_records.h"
#include "host/sale_hand_over_slots.h"

// The bytes of a slot: what the poster holds, then what the holder made of it.
struct HandedSale {
  enum Outcome : uint8_t { kSold = 1, kRefused, kFailed };
  // The sale as the poster holds it.
  std::array<uint8_t, 36> caller{};
  int32_t bankIndex = 0;
  std::array<uint8_t, BankAccountRecord::kSize> bankHeld{};
  std::array<uint8_t, BankAccountRecord::kSize> bankSeen{};
  bool bankSeenKnown = false;
  int32_t lotteryIndex = 0;
  std::array<uint8_t, LotteryAccount::kSize> lotteryHeld{};
  std::array<uint8_t, LotteryAccount::kSize> lotterySeen{};
  bool lotterySeenKnown = false;
  std::array<uint8_t, TicketRecord::kSize> ticket{};
  std::array<uint8_t, RaffleCounters::kSize> counters{};
  // The holder's answer: sold, the records as written (bank, lottery, counters, ticket);
  // refused, the bank record read again; failed, the error and whether the ticket stood.
  uint8_t outcome = 0;
  bool committed = false;
  int32_t errorCode = 0;
  uint8_t errorLength = 0;
  std::array<char, 200> error{};
  // Written before the change is, for a poster whose holder stopped.
  bool witnessed = false;
  std::array<uint8_t, LotteryAccount::kSize> lotteryBefore{};
  std::array<uint8_t, LotteryAccount::kSize> lotteryAfter{};
};
static_assert(sizeof(HandedSale) <= sizeof(HandOverSlot::bytes));

// The poster's side: a slot taken when the first try of the lock fails, given back when this
// goes. A poster that goes (the caller hung up) before the holder took its sale withdraws
// it; after, the holder makes it all the same, as a sale the caller had asked for.
class SaleLeftForHolder {
 public:
  explicit SaleLeftForHolder(const HandedSale& sale) : sale_(sale) {}
  ~SaleLeftForHolder();
  SaleLeftForHolder(const SaleLeftForHolder&) = delete;
  SaleLeftForHolder& operator=(const SaleLeftForHolder&) = delete;

  LockHandOver hooks();
  bool done() const;  // the holder's answer is there
  // With the game lock held, or done(): the slot taken back and freed.
  enum class Fate { kNotLeft, kDone, kHolderStopped };
  Fate takeBack();
  const HandedSale& answer() const { return answer_; }  // after done() or takeBack()

 private:
  void post(uint64_t lockedFile, uint32_t queueNumber);
  HandedSale sale_;
  HandedSale answer_;
  HandOverSlot* slot_ = nullptr;
};

// Posters to wake once the game lock is let go: woken in the hold, each cost the holder a
// wake's system call while every other node waited. Declared before the lock, so it goes
// after it, error or not.
class PosterWakes {
 public:
  PosterWakes() = default;
  ~PosterWakes();
  PosterWakes(const PosterWakes&) = delete;
  PosterWakes& operator=(const PosterWakes&) = delete;
  void add(int64_t lockStart, uint32_t queueNumber) { wakes_.push_back({lockStart, queueNumber}); }

 private:
  struct Wake {
    int64_t lockStart;
    uint32_t queueNumber;
  };
  std::vector<Wake> wakes_;
};

// The holder's side: sales posted for the same GAMEDATA.DAT, oldest in the queue first.
// Each must be answered (answer) or put back for the next holder (putBack); any left at the
// end are marked stopped, their posters then learn by the files.
class HeldOverSales {
 public:
  HeldOverSales(uint64_t lockedFile, std::size_t most, PosterWakes& wakes);
  ~HeldOverSales();
  HeldOverSales(const HeldOverSales&) = delete;
  HeldOverSales& operator=(const HeldOverSales&) = delete;

  std::size_t size() const { return claims_.size(); }
  const HandedSale& sale(std::size_t n) const { return claims_[n].sale; }
  void putBack(std::size_t n);
  // Before the change is written: the answer should it be made, with the poster's
  // USERDATA.DAT record as it is before it.
  void witness(std::size_t n, std::span<const uint8_t> lotteryBefore, HandedSale ifMade);
  void answer(std::size_t n, const HandedSale& answer);

 private:
  struct Claim {
    HandOverSlot* slot;
    HandedSale sale;
    bool open;
  };
  std::vector<Claim> claims_;
  PosterWakes& wakes_;
};

#include "data/sale_hand_over.h"

#include <algorithm>
#include <cstring>

namespace {

// A holder takes only slots laid out as its own build lays them.
constexpr uint32_t kLayout = 0x5a480000u | static_cast<uint32_t>(sizeof(HandedSale));

HandedSale Read(const HandOverSlot& slot) {
  HandedSale sale;
  std::memcpy(&sale, slot.bytes, sizeof sale);
  return sale;
}

void Write(HandOverSlot& slot, const HandedSale& sale) { std::memcpy(slot.bytes, &sale, sizeof sale); }

// Moves a claimed slot on; one its poster abandoned meanwhile is freed instead.
void Settle(HandOverSlot& slot, uint32_t to) {
  uint32_t state = hand_over::kClaimed;
  if (!slot.state.compare_exchange_strong(state, to, std::memory_order_acq_rel) && state == hand_over::kAbandoned) {
    slot.state.store(hand_over::kFree, std::memory_order_release);
  }
}

}  // namespace

LockHandOver SaleLeftForHolder::hooks() {
  return LockHandOver{[this](uint64_t lockedFile, uint32_t number) { post(lockedFile, number); },
                      [this] { return done(); }};
}

void SaleLeftForHolder::post(uint64_t lockedFile, uint32_t queueNumber) {
  if (slot_ != nullptr || lockedFile == 0) return;
  HandOverSlot* const slot = OwnHandOverSlot();
  // Free unless a holder has yet to let go of a sale this thread abandoned.
  uint32_t free = hand_over::kFree;
  if (slot == nullptr || !slot->state.compare_exchange_strong(free, hand_over::kFilling, std::memory_order_acq_rel)) {
    return;
  }
  slot->layout = kLayout;
  slot->directory = lockedFile;
  slot->lockStart = kGameLockByte;
  slot->queueNumber = queueNumber;
  Write(*slot, sale_);
  slot->state.store(hand_over::kPosted, std::memory_order_release);
  slot_ = slot;
}

bool SaleLeftForHolder::done() const {
  return slot_ != nullptr && slot_->state.load(std::memory_order_acquire) == hand_over::kDone;
}

SaleLeftForHolder::Fate SaleLeftForHolder::takeBack() {
  if (slot_ == nullptr) return Fate::kNotLeft;
  uint32_t state = hand_over::kPosted;
  if (slot_->state.compare_exchange_strong(state, hand_over::kFree, std::memory_order_acq_rel)) {
    slot_ = nullptr;
    return Fate::kNotLeft;
  }
  answer_ = Read(*slot_);
  // Claimed and not answered while this run holds the lock: the holder stopped in its hold
  // (one holder a door directory, and this run's lock is that directory's).
  const Fate fate = state == hand_over::kDone ? Fate::kDone : Fate::kHolderStopped;
  slot_->state.store(hand_over::kFree, std::memory_order_release);
  slot_ = nullptr;
  return fate;
}

SaleLeftForHolder::~SaleLeftForHolder() {
  if (slot_ == nullptr) return;
  uint32_t state = slot_->state.load(std::memory_order_acquire);
  while (true) {
    // Posted: withdrawn. Claimed: the holder frees it when done. Anything else is this run's.
    const uint32_t to = state == hand_over::kClaimed ? hand_over::kAbandoned : hand_over::kFree;
    if (slot_->state.compare_exchange_weak(state, to, std::memory_order_acq_rel)) return;
  }
}

PosterWakes::~PosterWakes() {
  for (const Wake& wake : wakes_) WakeHandOverPoster(wake.lockStart, wake.queueNumber);
}

HeldOverSales::HeldOverSales(uint64_t lockedFile, std::size_t most, PosterWakes& wakes) : wakes_(wakes) {
  if (most == 0 || lockedFile == 0) return;
  std::vector<HandOverSlot*> posted;
  for (HandOverSlot& slot : HandOverSlots()) {
    if (slot.state.load(std::memory_order_acquire) == hand_over::kPosted) posted.push_back(&slot);
  }
  if (posted.empty()) return;
  // Oldest first: the queue's numbers grow and wrap.
  std::sort(posted.begin(), posted.end(), [](const HandOverSlot* a, const HandOverSlot* b) {
    return static_cast<int32_t>(a->queueNumber - b->queueNumber) < 0;
  });
  for (HandOverSlot* slot : posted) {
    if (claims_.size() == most) break;
    if (slot->layout != kLayout || slot->directory != lockedFile) continue;
    uint32_t state = hand_over::kPosted;
    if (!slot->state.compare_exchange_strong(state, hand_over::kClaimed, std::memory_order_acq_rel)) continue;
    if (slot->layout != kLayout || slot->directory != lockedFile) {
      Settle(*slot, hand_over::kPosted);  // posted anew between the look and the claim
      continue;
    }
    claims_.push_back(Claim{slot, Read(*slot), true});
  }
}

HeldOverSales::~HeldOverSales() {
  for (Claim& claim : claims_) {
    if (!claim.open) continue;
    const int64_t start = claim.slot->lockStart;
    const uint32_t number = claim.slot->queueNumber;
    Settle(*claim.slot, hand_over::kOrphaned);
    wakes_.add(start, number);
  }
}

void HeldOverSales::putBack(std::size_t n) {
  Claim& claim = claims_[n];
  claim.open = false;
  Settle(*claim.slot, hand_over::kPosted);
}

void HeldOverSales::witness(std::size_t n, std::span<const uint8_t> lotteryBefore, HandedSale ifMade) {
  // A record not all there (a file cut short) is no witness: the poster then cannot tell.
  ifMade.witnessed = lotteryBefore.size() == ifMade.lotteryBefore.size();
  std::copy_n(lotteryBefore.begin(), std::min(lotteryBefore.size(), ifMade.lotteryBefore.size()),
              ifMade.lotteryBefore.begin());
  ifMade.lotteryAfter = ifMade.lotteryHeld;
  Write(*claims_[n].slot, ifMade);
  std::atomic_thread_fence(std::memory_order_release);
}

void HeldOverSales::answer(std::size_t n, const HandedSale& answer) {
  Claim& claim = claims_[n];
  claim.open = false;
  Write(*claim.slot, answer);
  // Once done the slot is its poster's again, and may soon be another's.
  const int64_t start = claim.slot->lockStart;
  const uint32_t number = claim.slot->queueNumber;
  Settle(*claim.slot, hand_over::kDone);
  wakes_.add(start, number);
}

#include "host/lock_queue.h"

#include <gtest/gtest.h>

#include <new>

#include "fakes/fake_platform.h"

namespace {

// Words of this test's own, not the host's shared ones: no other process draws numbers.
struct Queue {
  LockWakeWords words{};
  FakeClock clock;
};

// Waiters take their turn in the order they came: the second only once the first holds
// the room and serves it; the third after the second.
TEST(LockQueue, TurnsComeInTheOrderOfArrival) {
  Queue q;
  LockQueuePlace first(&q.words, q.clock);
  LockQueuePlace second(&q.words, q.clock);
  LockQueuePlace third(&q.words, q.clock);
  EXPECT_TRUE(first.turnCame());
  EXPECT_FALSE(second.turnCame());
  EXPECT_FALSE(third.turnCame());

  first.serveNext();
  EXPECT_TRUE(second.turnCame());
  EXPECT_FALSE(third.turnCame());
  first.leave();  // served already: nothing more
  EXPECT_FALSE(third.turnCame());

  second.serveNext();
  EXPECT_TRUE(third.turnCame());
}

// A waiter that goes with its turn come (gave up, its caller hung up) serves the next; one
// that goes before it (its sale made by the holder) is passed over when its turn comes.
TEST(LockQueue, AWaiterGoneIsPassedOver) {
  Queue q;
  LockQueuePlace first(&q.words, q.clock);
  LockQueuePlace second(&q.words, q.clock);
  LockQueuePlace third(&q.words, q.clock);
  LockQueuePlace fourth(&q.words, q.clock);
  LockQueuePlace fifth(&q.words, q.clock);
  first.leave();
  EXPECT_TRUE(second.turnCame());
  third.leave();
  fourth.leave();
  EXPECT_FALSE(fifth.turnCame());
  second.serveNext();
  EXPECT_TRUE(fifth.turnCame());
  // The marks are taken back: a number drawn later waits its turn.
  fifth.serveNext();
  LockQueuePlace sixth(&q.words, q.clock);
  LockQueuePlace seventh(&q.words, q.clock);
  EXPECT_TRUE(sixth.turnCame());
  EXPECT_FALSE(seventh.turnCame());
}

// A waiter killed in the queue never leaves; the queue moves on without it after a while.
TEST(LockQueue, AWaiterKilledHoldsTheQueueOnlyBriefly) {
  Queue q;
  LockQueuePlace first(&q.words, q.clock);
  alignas(LockQueuePlace) unsigned char killed[sizeof(LockQueuePlace)];
  new (killed) LockQueuePlace(&q.words, q.clock);  // never destroyed, as a killed process
  LockQueuePlace late(&q.words, q.clock);
  first.serveNext();
  EXPECT_FALSE(late.turnCame());
  q.clock.pause(kServedTooLong - 1);
  EXPECT_FALSE(late.turnCame());
  q.clock.pause(1);
  EXPECT_TRUE(late.turnCame());
  // Having held the room, it serves past every number left behind.
  LockQueuePlace next(&q.words, q.clock);
  late.serveNext();
  EXPECT_TRUE(next.turnCame());
}

// A wait for the turn ends as soon as the turn is told: here, told before the sleep, it
// does not sleep at all.
TEST(LockQueue, ATurnToldIsNotSleptThrough) {
  Queue q;
  LockQueuePlace first(&q.words, q.clock);
  LockQueuePlace second(&q.words, q.clock);
  first.serveNext();
  second.awaitTurn(20);
  EXPECT_TRUE(q.clock.pauses().empty());
  LockQueuePlace third(&q.words, q.clock);
  third.awaitTurn(20);
  EXPECT_EQ(q.clock.pauses(), std::vector<int>{20});
}

// A turn told wakes the waiter after it too, and that one watches for its own turn rather
// than sleeping through it; those further back sleep.
TEST(LockQueue, TheWaiterAfterTheNextWatches) {
  Queue q;
  LockQueuePlace first(&q.words, q.clock);
  LockQueuePlace second(&q.words, q.clock);
  LockQueuePlace third(&q.words, q.clock);
  LockQueuePlace fourth(&q.words, q.clock);
  const uint32_t thirdsWord = q.words.turns[2].load();
  first.serveNext();
  EXPECT_NE(q.words.turns[2].load(), thirdsWord) << "the third is woken";
  third.awaitTurn(20);
  EXPECT_EQ(q.clock.watchedPauses(), 1);
  fourth.awaitTurn(20);
  EXPECT_EQ(q.clock.watchedPauses(), 1) << "the fourth sleeps";
  second.serveNext();
  EXPECT_TRUE(third.turnCame());
  fourth.awaitTurn(20);
  EXPECT_EQ(q.clock.watchedPauses(), 2);
}

// Without shared words every turn has come: the waiters try the room as they did before.
TEST(LockQueue, NoWordsNoQueue) {
  FakeClock clock;
  LockQueuePlace alone(nullptr, clock);
  EXPECT_TRUE(alone.turnCame());
  alone.serveNext();
  alone.leave();
}

}  // namespace

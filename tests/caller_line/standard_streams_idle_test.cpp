// The key wait's sleep on the real line: it lasts until the deadline when nothing happens,
// and ends the moment the caller types, a signal arrives or input is already buffered.

#include "caller_line/standard_streams_idle.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "machine/fossil_functions.h"
#include "caller_line/serial_line_driver.h"
#include "host/system_clock.h"

namespace {

class Idle : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, line_), 0);
    ASSERT_EQ(pipe(wake_), 0);
    driver_ = std::make_unique<SerialLineDriver>(line_[0], line_[0]);
    Registers init;
    init.setAh(fossil::kInitialise);
    driver_->interrupt14(init);
    idle_ = std::make_unique<StandardStreamsIdle>(
        clock_, wake_[0], [this] { ++drains_; }, [this] { driver_->flush(); });
    idle_->watch(driver_.get());
  }
  void TearDown() override {
    idle_.reset();
    driver_.reset();
    for (int fd : {line_[0], line_[1], wake_[0], wake_[1]}) close(fd);
  }
  // Milliseconds one idle call with a deadline `afterMs` from now took.
  int64_t timedIdle(int64_t afterMs) {
    const int64_t start = clock_.milliseconds();
    idle_->idle(Deadline{start + afterMs});
    return clock_.milliseconds() - start;
  }
  bool dataReady() {
    Registers status;
    status.setAh(fossil::kStatus);
    driver_->interrupt14(status);
    return (status.ax & fossil::kDataReady) != 0;
  }

  int line_[2] = {-1, -1};
  int wake_[2] = {-1, -1};
  int drains_ = 0;
  SystemClock clock_;
  std::unique_ptr<SerialLineDriver> driver_;
  std::unique_ptr<StandardStreamsIdle> idle_;
};

TEST_F(Idle, SleepsUntilTheDeadline) {
  const int64_t slept = timedIdle(200);
  EXPECT_GE(slept, 195);
  EXPECT_LT(slept, 400);
}

TEST_F(Idle, EndsWhenTheCallerTypes) {
  std::thread caller([this] {
    usleep(30000);
    ASSERT_EQ(write(line_[1], "k", 1), 1);
  });
  const int64_t slept = timedIdle(5000);
  caller.join();
  EXPECT_LT(slept, 1000);
  EXPECT_TRUE(dataReady());
}

TEST_F(Idle, DoesNotSleepOnInputAlreadyBuffered) {
  ASSERT_EQ(write(line_[1], "k", 1), 1);
  usleep(10000);
  ASSERT_TRUE(dataReady());  // now in the driver's buffer, no longer on the socket
  EXPECT_LT(timedIdle(5000), 50);
}

TEST_F(Idle, EndsAtASignalAndDrainsTheWakeups) {
  std::thread signaller([this] {
    usleep(30000);
    ASSERT_EQ(write(wake_[1], "s", 1), 1);
  });
  EXPECT_LT(timedIdle(5000), 1000);
  signaller.join();
  EXPECT_EQ(drains_, 1);
}

TEST_F(Idle, FlushesTheLineBeforeSleeping) {
  Registers transmit;
  transmit.setAh(fossil::kTransmit);
  transmit.setAl('x');
  driver_->interrupt14(transmit);
  timedIdle(0);
  char received = 0;
  EXPECT_EQ(recv(line_[1], &received, 1, MSG_DONTWAIT), 1);
  EXPECT_EQ(received, 'x');
}

// A wait source that must be asked again shortens the sleep.
TEST_F(Idle, PolledSourceShortensTheSleep) {
  struct DcdLine : WaitSource {
    int pollDescriptor() const override { return -1; }
    bool inputBuffered() override { return false; }
    int longestSleepMs() const override { return 60; }
  } dcd;
  idle_->watch(&dcd);
  const int64_t slept = timedIdle(5000);
  EXPECT_GE(slept, 55);
  EXPECT_LT(slept, 1000);
}

TEST_F(Idle, AHungUpLineEndsTheSleepAtOnce) {
  close(line_[1]);
  line_[1] = -1;
  dataReady();  // the status call sees the end of the input
  EXPECT_LT(timedIdle(5000), 50);
}

}  // namespace

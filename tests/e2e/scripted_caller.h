#pragma once
// A caller who walks the door prompt by prompt, failing the test with what arrived when a
// prompt never comes.

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>

#include "e2e/harness.h"

class ScriptedCaller {
 public:
  explicit ScriptedCaller(const NodeDirectory& node) : connection_(node.path()) {}

  // Waits for `marker` to arrive after everything seen so far, then types `keys`.
  void after(std::string_view marker, std::string_view keys) {
    if (::testing::Test::HasFatalFailure()) return;  // one lost marker is enough to report
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (true) {
      const size_t found = connection_.received().find(marker, seen_);
      if (found != std::string_view::npos) {
        seen_ = found + marker.size();
        break;
      }
      ASSERT_LT(std::chrono::steady_clock::now(), until) << "no " << marker << " after:\n"
                                                         << connection_.receivedSince(seen_);
      connection_.waitFor("\x01 never sent", 20);
    }
    connection_.send(keys);
  }

  CallerConnection& connection() { return connection_; }

 private:
  CallerConnection connection_;
  size_t seen_ = 0;
};

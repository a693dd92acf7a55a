#include "pty/output_credit.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "base/testing/eventually.h"

namespace ormavel::pty {
namespace {

using namespace std::chrono_literals;

/// Runs wait_for_room on a thread and tells whether it has returned, and with what.
class Waiter {
 public:
  explicit Waiter(OutputCredit& credit) : thread_([&] { result_ = credit.wait_for_room() ? 1 : 0; }) {}
  ~Waiter() {
    if (thread_.joinable()) thread_.join();
  }
  /// What wait_for_room returned (1: room, 0: closed), once it has.
  int result() {
    EXPECT_TRUE(base::testing::eventually([&] { return result_ >= 0; })) << "still waiting";
    return result_;
  }
  /// True when it has not returned after a moment.
  bool waiting_after_a_moment() { return !base::testing::eventually([&] { return result_ >= 0; }, 1s); }

 private:
  std::atomic<int> result_{-1};
  std::thread thread_;
};

TEST(OutputCredit, WaitsOnceAWindowIsSpentAndGoesOnWhenThePageCatchesUp) {
  OutputCredit credit(100);
  EXPECT_TRUE(credit.wait_for_room());
  credit.spend(150);  // a batch may overshoot
  Waiter waiter(credit);
  credit.grant(50);  // back to zero: still no room
  EXPECT_TRUE(waiter.waiting_after_a_moment());
  credit.grant(1);
  EXPECT_EQ(waiter.result(), 1);
}

TEST(OutputCredit, ClosingEndsEveryWait) {
  OutputCredit credit(10);
  credit.spend(10);
  Waiter first(credit);
  Waiter second(credit);
  credit.close();
  EXPECT_EQ(first.result(), 0);
  EXPECT_EQ(second.result(), 0);
  EXPECT_FALSE(credit.wait_for_room());
}

TEST(OutputCredit, APageThatClaimsTooMuchGetsNoMoreThanOneWindowAhead) {
  OutputCredit credit(100);
  credit.grant(1u << 30);
  credit.grant(static_cast<std::size_t>(-1));
  credit.spend(100);
  Waiter waiter(credit);
  EXPECT_TRUE(waiter.waiting_after_a_moment());
  credit.close();
}

}  // namespace
}  // namespace ormavel::pty

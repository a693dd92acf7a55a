#include "pty/output_credit.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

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
  /// -1 while still waiting after a moment.
  int result_after_a_moment() {
    for (int i = 0; i < 200 && result_ < 0; ++i) std::this_thread::sleep_for(5ms);
    return result_;
  }

 private:
  std::atomic<int> result_{-1};
  std::thread thread_;
};

TEST(OutputCredit, WaitsOnceAWindowIsSpentAndGoesOnWhenThePageCatchesUp) {
  OutputCredit credit(100);
  EXPECT_TRUE(credit.wait_for_room());
  credit.spend(150);  // a batch may overshoot
  Waiter waiter(credit);
  std::this_thread::sleep_for(20ms);
  credit.grant(50);  // back to zero: still no room
  std::this_thread::sleep_for(20ms);
  credit.grant(1);
  EXPECT_EQ(waiter.result_after_a_moment(), 1);
}

TEST(OutputCredit, ClosingEndsEveryWait) {
  OutputCredit credit(10);
  credit.spend(10);
  Waiter first(credit);
  Waiter second(credit);
  credit.close();
  EXPECT_EQ(first.result_after_a_moment(), 0);
  EXPECT_EQ(second.result_after_a_moment(), 0);
  EXPECT_FALSE(credit.wait_for_room());
}

TEST(OutputCredit, APageThatClaimsTooMuchGetsNoMoreThanOneWindowAhead) {
  OutputCredit credit(100);
  credit.grant(1u << 30);
  credit.grant(static_cast<std::size_t>(-1));
  credit.spend(100);
  Waiter waiter(credit);
  EXPECT_EQ(waiter.result_after_a_moment(), -1);
  credit.close();
}

}  // namespace
}  // namespace ormavel::pty

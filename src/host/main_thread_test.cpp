#include "host/main_thread.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace ormavel::host {
namespace {

TEST(MainThread, PostedWorkRunsOnTheLoopInOrderAfterTheCurrentWork) {
  bind_main_thread();
  std::vector<std::string> order;
  post_to_main([&] { order.push_back("first"); });
  order.push_back("caller");  // posting from the main thread does not run the work at once
  std::thread other([&] { post_to_main([&] { order.push_back("from worker"); }); });
  other.join();
  EXPECT_EQ(order, std::vector<std::string>{"caller"});

  std::atomic<bool> answered{false};
  std::thread waiter([&] {
    EXPECT_EQ(call_on_main([] { return 42; }), 42);
    answered = true;
  });
  // The waiter's call is queued too; the loop runs until it has been answered.
  while (!answered || order.size() < 3) g_main_context_iteration(nullptr, FALSE);
  waiter.join();
  EXPECT_EQ(order, (std::vector<std::string>{"caller", "first", "from worker"}));
}

}  // namespace
}  // namespace ormavel::host

#include "host/main_thread.h"

#include <glib.h>
#include <gtest/gtest.h>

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

  std::thread waiter([&] { EXPECT_EQ(call_on_main([] { return 42; }), 42); });
  for (int i = 0; i < 200 && order.size() < 2; ++i) g_main_context_iteration(nullptr, TRUE);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  waiter.join();
  EXPECT_EQ(order, (std::vector<std::string>{"caller", "first", "from worker"}));
}

}  // namespace
}  // namespace ormavel::host

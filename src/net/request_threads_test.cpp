#include "net/request_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "net/http_client.h"
#include "net/testing/fake_ai_server.h"

namespace ormavel::net {
namespace {

TEST(RequestThreads, ShutDownStopsWaitingRequestsAndJoinsTheirThreads) {
  testing::FakeAiServer fake;
  fake.script({{"delivery", "hang"}});
  RequestThreads threads;
  std::promise<std::variant<HttpResponse, HttpFailure>> outcome;
  threads.run([&] {
    HttpRequest request;
    request.url = fake.url() + "/api/chat";
    request.should_stop = [&] { return threads.stopping(); };
    outcome.set_value(perform(request));
  });
  while (fake.requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  threads.shut_down();
  auto result = outcome.get_future().get();
  ASSERT_TRUE(std::holds_alternative<HttpFailure>(result));
  EXPECT_EQ(std::get<HttpFailure>(result).kind, HttpFailure::Kind::stopped);

  bool ran = false;
  threads.run([&] { ran = threads.stopping(); });
  EXPECT_TRUE(ran) << "work after the end runs at once, told that the run is ending";
}

/// Polls until the condition holds; the deadline only ends a hung program.
template <typename Condition>
bool eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(RequestThreads, ManyRequestsShareAFewThreadsAndWaitTheirTurn) {
  RequestThreads threads(3);
  std::promise<void> answer;
  const std::shared_future<void> answered = answer.get_future().share();
  std::mutex mutex;
  std::set<std::thread::id> used;
  int waiting = 0;
  int most_waiting = 0;
  int done = 0;
  for (int i = 0; i < 50; ++i) {
    threads.run([&] {
      {
        std::lock_guard lock(mutex);
        used.insert(std::this_thread::get_id());
        most_waiting = std::max(most_waiting, ++waiting);
      }
      answered.wait();
      std::lock_guard lock(mutex);
      --waiting;
      ++done;
    });
  }
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(mutex);
    return waiting == 3;
  }));
  answer.set_value();
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(mutex);
    return done == 50;
  }));
  std::lock_guard lock(mutex);
  EXPECT_EQ(used.size(), 3u);
  EXPECT_EQ(most_waiting, 3);
}

TEST(RequestThreads, WorkStillQueuedAtTheEndRunsToldThatTheRunIsEnding) {
  RequestThreads threads(1);
  std::promise<void> answer;
  threads.run([ready = answer.get_future().share()] { ready.wait(); });
  std::promise<bool> queued_saw_stopping;
  threads.run([&] { queued_saw_stopping.set_value(threads.stopping()); });
  std::thread ending([&] { threads.shut_down(); });
  ASSERT_TRUE(eventually([&] { return threads.stopping(); }));
  answer.set_value();
  ending.join();
  EXPECT_TRUE(queued_saw_stopping.get_future().get());
}

}  // namespace
}  // namespace ormavel::net

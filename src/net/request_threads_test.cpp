#include "net/request_threads.h"

#include <gtest/gtest.h>

#include <future>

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

}  // namespace
}  // namespace ormavel::net

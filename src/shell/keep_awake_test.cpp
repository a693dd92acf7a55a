/*
 * Feeds client counts to KeepAwake and compares the calls a fake inhibitor recorded.
 */
#include "shell/keep_awake.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/testing/fake_platform.h"

namespace ormavel::shell::awake {
namespace {

using platform::testing::FakeSleepInhibitor;

TEST(KeepAwake, OneHoldWhileAnyClientIsConnected) {
  FakeSleepInhibitor inhibitor;
  KeepAwake keep(inhibitor);
  keep.update(0);  // nothing held: nothing to release
  // 1 takes the hold, 2 and 1 change nothing, the first 0 releases, the second does nothing, and 3
  // holds again.
  for (unsigned count : {1u, 2u, 1u, 0u, 0u, 3u}) keep.update(count);
  EXPECT_EQ(inhibitor.calls, (std::vector<std::string>{"hold", "release", "hold"}));
}

TEST(KeepAwake, ClientsConnectingAtOnceTakeOneHold) {
  FakeSleepInhibitor inhibitor;
  KeepAwake keep(inhibitor);
  std::vector<std::thread> clients;
  // No thread reports 0, so whichever runs first takes the hold and the order does not matter.
  for (unsigned i = 1; i <= 8; ++i) clients.emplace_back([&keep, i] { keep.update(i); });
  for (auto& c : clients) c.join();
  EXPECT_EQ(inhibitor.calls, std::vector<std::string>{"hold"});
}

}  // namespace
}  // namespace ormavel::shell::awake

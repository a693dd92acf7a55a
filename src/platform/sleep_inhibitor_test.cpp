#include "platform/sleep_inhibitor.h"

#include <gtest/gtest.h>

#include "host/main_thread.h"
#include "host/testing/main_loop.h"

namespace ormavel::platform {
namespace {

TEST(SleepInhibitor, WithoutAnApplicationSaysSoOnceAndCarriesOn) {
  host::bind_main_thread();
  auto inhibitor = make_sleep_inhibitor();
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) {
    inhibitor->hold();
    inhibitor->release();
  }
  host::testing::drain_main_loop();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(said.starts_with("[awake] ")) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

}  // namespace
}  // namespace ormavel::platform

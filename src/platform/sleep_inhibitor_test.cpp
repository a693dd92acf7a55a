/*
 * Drives an inhibitor that finds no system bus and checks that its failure reaches stderr exactly
 * once, however often it is used.
 */
#include "platform/sleep_inhibitor.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "host/main_thread.h"
#include "host/testing/main_loop.h"

namespace ormavel::platform {
namespace {

TEST(SleepInhibitor, WithoutAnApplicationOrLogindSaysSoOnceAndCarriesOn) {
  host::bind_main_thread();
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/ormavel-test-bus", 1);
  auto inhibitor = make_sleep_inhibitor();
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) {
    inhibitor->hold();
    inhibitor->release();
  }
  host::testing::drain_main_loop();
  // Destroyed before the capture ends, so whatever it still writes on the way out is counted too.
  inhibitor.reset();  // finishes what was asked
  const std::string said = ::testing::internal::GetCapturedStderr();
  ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  EXPECT_TRUE(said.starts_with("[awake] ")) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

}  // namespace
}  // namespace ormavel::platform

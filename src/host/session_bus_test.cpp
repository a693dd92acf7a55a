// A session bus that goes away leaves the program running (GDBus would end it by default).
#include "host/session_bus.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "base/testing/eventually.h"

namespace ormavel::host {
namespace {

TEST(SessionBus, ItsLossDoesNotEndTheProgram) {
  FILE* daemon = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
  ASSERT_NE(daemon, nullptr);
  char address[512] = {}, pid[32] = {};
  ASSERT_NE(fgets(address, sizeof address, daemon), nullptr);
  ASSERT_NE(fgets(pid, sizeof pid, daemon), nullptr);
  pclose(daemon);
  std::string bus_address(address);
  bus_address.erase(bus_address.find_last_not_of('\n') + 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", bus_address.c_str(), 1);

  GDBusConnection* bus = session_bus();
  ASSERT_NE(bus, nullptr);
  ASSERT_EQ(kill(std::atoi(pid), SIGTERM), 0);
  EXPECT_TRUE(base::testing::eventually([&] { return g_dbus_connection_is_closed(bus); }));
  // GDBus reacts to the loss on the main loop, as the program runs it: this process would end by SIGTERM.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < until) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  g_object_unref(bus);
}

}  // namespace
}  // namespace ormavel::host

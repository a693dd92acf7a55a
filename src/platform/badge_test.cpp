#include "platform/badge.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/eventually.h"

namespace ormavel::platform {
namespace {

/// dbus-monitor on a private bus, printing the launcher entry signals it sees.
class LauncherMonitor {
 public:
  explicit LauncherMonitor(const char* address) {
    const std::string bus = address;
    const char* argv[] = {"dbus-monitor", "--address", bus.c_str(), "type='signal',interface='com.canonical.Unity.LauncherEntry'",
                          nullptr};
    int out = -1;
    if (g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                 &pid_, nullptr, &out, nullptr, nullptr)) {
      out_ = out;
      ::fcntl(out_, F_SETFL, O_NONBLOCK);
    }
  }
  ~LauncherMonitor() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      g_spawn_close_pid(pid_);
    }
    if (out_ >= 0) ::close(out_);
  }
  LauncherMonitor(const LauncherMonitor&) = delete;
  LauncherMonitor& operator=(const LauncherMonitor&) = delete;

  /// Each Update seen so far as "<app uri> <count> <visible>".
  std::vector<std::string> updates() {
    char buffer[4096];
    for (ssize_t n; (n = ::read(out_, buffer, sizeof buffer)) > 0;) text_.append(buffer, static_cast<std::size_t>(n));
    static const std::regex update(
        R"re(member=Update\s+string "([^"]*)"[\s\S]*?string "count"\s+variant\s+int64 (\d+)[\s\S]*?string "count-visible"\s+variant\s+boolean (\w+))re");
    std::vector<std::string> found;
    for (std::sregex_iterator it(text_.begin(), text_.end(), update), end; it != end; ++it)
      found.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str());
    return found;
  }

 private:
  GPid pid_ = 0;
  int out_ = -1;
  std::string text_;
};

/// Polls until at least count updates were seen (or the bus seems hung).
std::vector<std::string> wait_for(LauncherMonitor& monitor, std::size_t count) {
  std::vector<std::string> seen;
  base::testing::eventually([&] {
    seen = monitor.updates();
    return seen.size() >= count;
  });
  return seen;
}

TEST(LauncherBadge, ShowsTheSumOverOpenWindowsOnTheSessionBus) {
  GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE);
  g_test_dbus_up(bus);
  {
    LauncherMonitor monitor(g_test_dbus_get_bus_address(bus));
    const auto launcher = make_launcher_badge();
    // The monitor subscribes some time after it starts: send until it has seen one.
    std::size_t ready = 0;
    base::testing::eventually([&] {
      launcher->show(0);
      ready = monitor.updates().size();
      return ready > 0;
    });
    ASSERT_GT(ready, 0u) << "dbus-monitor saw nothing";
    ready = wait_for(monitor, 0).size();

    BadgeCounts counts(*launcher);
    counts.set("main", 2);
    counts.set("w2", 3);
    counts.set("w2", 0);
    counts.set("main", 0);
    counts.set("main", 1);
    counts.set("w2", 3);
    counts.forget("w2");     // closed while main stays open
    counts.forget("w3");     // never reported: the sum is sent again
    counts.forget("main");  // the last window: no window is needed to clear the badge
    const std::string app = "application://com.ormavel.mac.desktop ";
    const std::vector<std::string> expected = {app + "2 true",  app + "5 true", app + "2 true",
                                               app + "0 false", app + "1 true", app + "4 true",
                                               app + "1 true",  app + "1 true", app + "0 false"};
    auto seen = wait_for(monitor, ready + expected.size());
    seen.erase(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(std::min(ready, seen.size())));
    EXPECT_EQ(seen, expected);
  }
  g_test_dbus_down(bus);
  g_object_unref(bus);
}

TEST(LauncherBadge, WithoutASessionBusSaysSoOnce) {
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string address = saved ? saved : "";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  ::testing::internal::CaptureStderr();
  const auto launcher = make_launcher_badge();
  launcher->show(3);
  launcher->show(0);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  if (saved) ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
}  // namespace ormavel::platform

/*
 * Runs the logind inhibitor against a fake logind on a private bus that takes the place of the
 * system bus. SetUp starts the bus, then the fake, and waits for its ready line. Tests watch from
 * two sides: the fake's log tells what happened over time, and ListInhibitors tells what is held
 * now. Because hold and release return before the worker has called logind, the tests poll for the
 * expected state.
 */
#include "platform/sleep_inhibitor_logind.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "base/testing/eventually.h"
#include "base/testing/temp_dir.h"

namespace ormavel::platform {
namespace {

namespace fs = std::filesystem;
using base::testing::eventually;
using Inhibitor = std::tuple<std::string, std::string, std::string, std::string, guint32, guint32>;

/// A private bus standing in for the system bus, with the fake logind on it.
class LogindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With --fork the daemon goes on in the background while the started process ends, so pclose
    // returns. The address and the process id arrive as two lines, in that order.
    FILE* started = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    ASSERT_NE(started, nullptr);
    char line[1024];
    ASSERT_NE(std::fgets(line, sizeof line, started), nullptr);
    // Drops the newline that fgets keeps.
    address = std::string(line, std::strlen(line) - 1);
    ASSERT_NE(std::fgets(line, sizeof line, started), nullptr);
    bus_pid = std::atoi(line);
    ::pclose(started);
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);

    // Opened before the fork: the child only redirects and starts the fake.
    const int output = ::open((folder / "fake.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(output, 0);
    // DBUS_SYSTEM_BUS_ADDRESS is already set here, so the fake inherits it and joins the private
    // bus.
    fake_pid = ::fork();
    if (fake_pid == 0) {
      ::dup2(output, STDOUT_FILENO);
      ::execl(FAKE_LOGIND, FAKE_LOGIND, nullptr);
      ::_exit(127);
    }
    ::close(output);
    ASSERT_GT(fake_pid, 0);
    // Without this wait a test could call logind before the fake is there to answer.
    ASSERT_TRUE(eventually([&] { return log().find("ready\n") != std::string::npos; })) << log();
  }

  void TearDown() override {
    // TearDown also runs after a SetUp that failed halfway, and kill with the initial -1 would
    // signal every process the user may signal. Only the fake is a child of this process and can
    // be waited for; the forked bus daemon is not.
    if (fake_pid > 0) {
      ::kill(fake_pid, SIGTERM);
      ::waitpid(fake_pid, nullptr, 0);
    }
    if (bus_pid > 0) ::kill(bus_pid, SIGTERM);
    ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  }

  /// What the fake printed so far.
  std::string log() const {
    std::ifstream file(folder / "fake.log");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::size_t count_in_log(std::string_view word) const {
    const std::string text = log();
    std::size_t count = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
    return count;
  }

  /// The inhibitors logind holds, asked through its own ListInhibitors.
  std::vector<Inhibitor> inhibitors() const {
    // A fresh connection for each question keeps the check apart from the shared connection the
    // inhibitor uses. If connecting or calling fails, the list is empty.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    std::vector<Inhibitor> list;
    if (!bus) return list;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                                                  "org.freedesktop.login1.Manager", "ListInhibitors", nullptr,
                                                  G_VARIANT_TYPE("(a(ssssuu))"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply) {
      GVariantIter* items = nullptr;
      g_variant_get(reply, "(a(ssssuu))", &items);
      // The &s format lends pointers into reply, so the strings are copied into the list before
      // reply is released.
      const gchar *what, *who, *why, *mode;
      guint32 uid, pid;
      while (g_variant_iter_next(items, "(&s&s&s&suu)", &what, &who, &why, &mode, &uid, &pid))
        list.emplace_back(what, who, why, mode, uid, pid);
      g_variant_iter_free(items);
      g_variant_unref(reply);
    }
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return list;
  }

  base::testing::TempDir folder;
  std::string address;
  pid_t bus_pid = -1;
  pid_t fake_pid = -1;
};

TEST_F(LogindTest, HoldTakesOneSleepBlockAndReleaseClosesIt) {
  auto inhibitor = make_logind_sleep_inhibitor();
  inhibitor->hold();
  // The last two values are the caller's user and process id. They match this process because the
  // inhibitor's worker is one of its threads.
  const std::vector<Inhibitor> held{
      {"sleep", "Ormavel", "iPhone connected", "block", static_cast<guint32>(::getuid()), static_cast<guint32>(::getpid())}};
  ASSERT_TRUE(eventually([&] { return inhibitors() == held; })) << log();

  inhibitor->release();
  ASSERT_TRUE(eventually([&] { return inhibitors().empty(); })) << log();
  EXPECT_EQ(count_in_log("inhibit sleep Ormavel iPhone connected block\n"), 1u);
  EXPECT_EQ(count_in_log("released sleep Ormavel\n"), 1u);
}

TEST_F(LogindTest, RequestsKeepTheirOrderAndTheEndClosesWhatIsHeld) {
  auto inhibitor = make_logind_sleep_inhibitor();
  for (int i = 0; i < 5; ++i) {
    inhibitor->hold();
    inhibitor->release();
  }
  inhibitor->hold();
  // Five pairs and one more hold make 6 inhibit lines and 5 released lines. Dropping or merging a
  // queued request would leave the counts short.
  ASSERT_TRUE(eventually([&] { return count_in_log("inhibit ") == 6 && count_in_log("released ") == 5; })) << log();
  EXPECT_EQ(inhibitors().size(), 1u);

  // The destructor lets the worker finish its queue and joins it; then the held descriptor closes
  // with the object, which brings the sixth released line.
  inhibitor.reset();
  ASSERT_TRUE(eventually([&] { return inhibitors().empty(); })) << log();
  EXPECT_EQ(count_in_log("released "), 6u);
}

}  // namespace
}  // namespace ormavel::platform

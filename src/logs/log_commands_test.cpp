/*
 * Drives the registered commands through a real dispatcher with JSON arguments, against a
 * temporary data folder and a fake window host. The first two tests pin the argument names and the
 * form of the answers. The last two set which windows are open and check what a sweep from one of
 * them deletes. Snapshots written straight to the folder have no window that claims them, while
 * those saved through the command are claimed by the saving window.
 */
#include "logs/log_commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "core/testing/command_call.h"
#include "host/testing/fake_window_host.h"
#include "logs/testing/fixtures.h"

namespace ormavel::logs {
namespace {

namespace fs = std::filesystem;
using core::Json;
using core::testing::Answer;
using host::testing::FakeWindowHost;
using testing::TempDir;
using testing::write_file;

class LogCommandsTest : public ::testing::Test {
 protected:
  TempDir xdg;
  core::ManagedState state;
  host::Runtime runtime{2};
  // Must stay below state and runtime: it is built from them, and members are built in the order
  // they are declared.
  core::Dispatcher dispatcher{state, runtime};
  FakeWindowHost windows;

  void SetUp() override {
    // The handlers look up the data folder on each call, so the variable has to stay set for the
    // whole test. It belongs to the process, hence the reset in TearDown.
    setenv("XDG_DATA_HOME", xdg.path().c_str(), 1);
    register_log_commands(dispatcher);
  }
  void TearDown() override { unsetenv("XDG_DATA_HOME"); }

  fs::path screens() const { return xdg.path() / "com.ormavel.mac" / "screens.noindex"; }

  Answer call(const std::string& window, const std::string& name, Json args) {
    return core::testing::call_command(dispatcher, windows, window, name, std::move(args));
  }
  void save(const std::string& window, const std::string& key) {
    ASSERT_TRUE(call(window, "screen_save", {{"key", key}, {"contents", "$ ls\nfile\n"}}).ok);
  }
  Json sweep(const std::string& window, std::vector<std::string> keep) {
    const Answer answer = call(window, "screen_sweep", {{"keep", keep}});
    EXPECT_TRUE(answer.ok) << answer.value;
    return answer.value;
  }
  // Throws when the folder does not exist yet, so a snapshot must be written first. The names are
  // sorted because directory order is unspecified.
  std::vector<std::string> snapshots() const {
    std::vector<std::string> keys;
    for (const auto& entry : fs::directory_iterator(screens())) keys.push_back(entry.path().stem());
    std::sort(keys.begin(), keys.end());
    return keys;
  }
};

TEST_F(LogCommandsTest, LogCommandsTakeTheTablesKeys) {
  EXPECT_TRUE(call("main", "termlog_append", {{"profile", "Default"}, {"day", "2026-03-07"},
                                              {"text", "[09:15:38] $ make test\n"}}).ok);
  const Answer usage = call("main", "termlog_usage", Json::object());
  ASSERT_TRUE(usage.ok);
  // The text is stored as sent: 10 bytes of time stamp, a space, 11 bytes of command and a newline
  // make 23.
  EXPECT_EQ(usage.value["totalBytes"], 23);
  EXPECT_EQ(usage.value["fileCount"], 1);
  EXPECT_EQ(usage.value["profiles"], Json::parse(R"([{"name":"Default","bytes":23,"days":1}])"));
  EXPECT_TRUE(usage.value["dir"].get<std::string>().ends_with("/com.ormavel.mac/logs.noindex"));

  const Answer text = call("main", "termlog_export_text", {{"profile", "Default"}});
  ASSERT_TRUE(text.ok) << text.value;
  EXPECT_EQ(text.value, "2026-03-07\n\n[09:15]\n$ make test\n");

  const Answer none = call("main", "termlog_export_text", {{"profile", "Nobody"}});
  EXPECT_FALSE(none.ok);
  EXPECT_TRUE(none.value.get<std::string>().starts_with("記録が見つかりません: "));

  // Zero turns the sweep off, so the log is still there for termlog_clear, which counts profile
  // folders and answers 1.
  EXPECT_EQ(call("main", "termlog_sweep", {{"keepDays", 0}}).value, 0);
  EXPECT_FALSE(call("main", "termlog_sweep", {{"keepDays", -1}}).ok);
  EXPECT_EQ(call("main", "termlog_clear", Json::object()).value, 1);
  EXPECT_FALSE(call("main", "termlog_append", {{"profile", "Default"}, {"day", "2026-03-07"}}).ok);
}

TEST_F(LogCommandsTest, ScreenCommandsTakeTheTablesKeys) {
  EXPECT_TRUE(call("main", "screen_save", {{"key", "k1"}, {"contents", "snapshot text"}}).ok);
  EXPECT_EQ(call("main", "screen_load", {{"key", "k1"}}).value, "snapshot text");
  EXPECT_EQ(call("main", "screen_save", {{"key", "..."}, {"contents", "x"}}).value, "印が使えません");
  EXPECT_TRUE(call("main", "screen_forget", {{"key", "k1"}}).ok);
  // A forgotten key loads as empty text, not as a failure.
  EXPECT_EQ(call("main", "screen_load", {{"key", "k1"}}).value, "");
  EXPECT_FALSE(call("main", "screen_sweep", {{"keep", "k1"}}).ok);
}

// Each window used to sweep with its own panes' keys only, so the second window's sweep
// deleted every snapshot of the first.
TEST_F(LogCommandsTest, ASecondWindowKeepsTheFirstWindowsSnapshots) {
  windows.open = {"main", "toast"};
  write_file(screens() / "stale.txt", "from a pane closed in an earlier run");
  save("main", "a");
  save("main", "b");
  EXPECT_EQ(sweep("main", {"a", "b"}), 1);  // only stale.txt

  windows.open = {"main", "toast", "w2"};
  save("w2", "c");
  save("main", "d");  // a pane opened in main after main's sweep
  // The record still holds a and b from main's sweep and d from main's save, so w2 deletes nothing
  // although it names only c.
  EXPECT_EQ(sweep("w2", {"c"}), 0);
  EXPECT_EQ(snapshots(), (std::vector<std::string>{"a", "b", "c", "d"}));

  // Once w2 is closed its panes' snapshots are stale for the next window that sweeps.
  windows.open = {"main", "toast", "w3"};
  save("w3", "e");
  // main is still open and keeps a, b and d; only c, claimed by the closed w2, goes.
  EXPECT_EQ(sweep("w3", {"e"}), 1);
  EXPECT_EQ(snapshots(), (std::vector<std::string>{"a", "b", "d", "e"}));
}

TEST_F(LogCommandsTest, SweepWaitsForEveryOpenWorkspaceWindow) {
  windows.open = {"main", "w2"};
  write_file(screens() / "a.txt", "restored by main, which has not swept yet");
  write_file(screens() / "stale.txt", "no window uses it");
  save("w2", "c");
  // main is open but has not reported, so even stale.txt stays: w2 cannot tell it from a.txt,
  // which main still needs.
  EXPECT_EQ(sweep("w2", {"c"}), 0);
  EXPECT_EQ(snapshots(), (std::vector<std::string>{"a", "c", "stale"}));

  // Now both windows have reported: a and c are claimed, and stale.txt is the one file to go.
  EXPECT_EQ(sweep("main", {"a", "3F2504E0:"}), 1);
  EXPECT_EQ(snapshots(), (std::vector<std::string>{"a", "c"}));
}

}  // namespace
}  // namespace ormavel::logs

/*
 * Tests the --open-dir option from parsing to delivery, the quit question, and the numbering of
 * window labels. The delivery tests call on_second_instance with a label function, in most cases
 * built on WindowCounter as the application does it, and read the outcome from the events, focus
 * requests and open windows the fake host records. Hosts and counters are local to each test, but
 * the quit flags are shared by the process, so the quit test has to put CONFIRMED back.
 */
#include "app/open_dir.h"

#include <gtest/gtest.h>

#include "app/quit.h"
#include "app/window_counter.h"
#include "host/testing/fake_window_host.h"

namespace ormavel::app {
namespace {

using host::testing::FakeWindowHost;

TEST(OpenDir, ParsesTheFirstOpenDirOption) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> folder;
  };
  // The rows with two options show that the empty forms differ: an empty separate value ends the
  // search without a folder, while an empty "--open-dir=" is passed over and the next option
  // counts.
  const Case cases[] = {
      {{"ormavel", "--open-dir", "/tmp/x"}, "/tmp/x"},
      {{"ormavel", "--open-dir=/tmp/x"}, "/tmp/x"},
      {{"ormavel", "--open-dir=/a=b c "}, "/a=b c "},  // used unchanged
      {{"ormavel", "--open-dir"}, std::nullopt},
      {{"ormavel", "--open-dir", "", "--open-dir=/a"}, std::nullopt},
      {{"ormavel", "--open-dir=", "--open-dir=/a"}, "/a"},
      {{"ormavel", "--open-dir=", "--open-dir", "/b"}, "/b"},
      {{"ormavel", "--serve", "--open-dir", "--x"}, "--x"},
      {{"ormavel", "--open-directory=/a"}, std::nullopt},
      {{"--open-dir=/first"}, "/first"},  // the program path is scanned too
      {{}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_open_dir(c.args), c.folder) << testing::PrintToString(c.args);
}

TEST(OpenDir, AHandedOverFolderIsMadeAbsoluteAgainstTheLaunchFolder) {
  using Args = std::vector<std::string>;
  // The "." row covers the trailing slash that normalising leaves and that has to be cut off. An
  // absolute folder, and a command line without the option, must come back unchanged.
  const std::pair<Args, Args> cases[] = {
      {{"ormavel", "--open-dir", "."}, {"ormavel", "--open-dir", "/home/u/work"}},
      {{"ormavel", "--open-dir=sub dir/../x"}, {"ormavel", "--open-dir=/home/u/work/x"}},
      {{"ormavel", "--open-dir", "/abs"}, {"ormavel", "--open-dir", "/abs"}},
      {{"ormavel", "--serve"}, {"ormavel", "--serve"}},
  };
  for (const auto& [args, handed] : cases) EXPECT_EQ(with_absolute_open_dir(args, "/home/u/work"), handed);
}

TEST(OpenDir, FirstLaunchFolderIsTakenOnce) {
  PendingOpenDir pending;
  capture_cold_start({"ormavel", "--open-dir", "/tmp/x"}, pending);
  EXPECT_EQ(pending.take(), "/tmp/x");
  EXPECT_EQ(pending.take(), std::nullopt);
  // A launch without the option stores nothing, so the slot that was emptied above stays empty.
  capture_cold_start({"ormavel"}, pending);
  EXPECT_EQ(pending.take(), std::nullopt);
}

TEST(OpenDir, LaterLaunchGoesToTheFocusedWindowElseMain) {
  WindowCounter counter;
  PendingOpenDir pending;
  // The returned function refers to the host itself, so it would read the open labels only when a
  // new window is needed. Neither launch below gets that far, because both targets are open.
  auto label = [&](FakeWindowHost& w) { return [&] { return counter.next_label(w.labels()); }; };

  FakeWindowHost focused;
  focused.open = {"main", "w2"};
  focused.focused = "w2";
  on_second_instance(focused, pending, {"ormavel", "--open-dir=/a"}, label(focused));
  ASSERT_EQ(focused.events.size(), 1u);
  EXPECT_EQ(focused.events[0].target, "w2");
  EXPECT_EQ(focused.events[0].event, "open-dir");
  EXPECT_EQ(focused.events[0].payload, "/a");
  // Sending the folder is not enough: the window must also be brought forward, and only once.
  EXPECT_EQ(focused.focus_requests, std::vector<std::string>{"w2"});

  FakeWindowHost unfocused;
  on_second_instance(unfocused, pending, {"ormavel"}, label(unfocused));
  EXPECT_TRUE(unfocused.events.empty());  // only brought forward
  EXPECT_EQ(unfocused.focus_requests, std::vector<std::string>{"main"});
}

TEST(OpenDir, LaterLaunchOpensAWindowWhenItsTargetIsGone) {
  WindowCounter counter;
  PendingOpenDir pending;
  FakeWindowHost windows;
  // No focus is set, so the target falls back to "main", which is not in this list.
  windows.open = {"w2"};  // main was closed
  on_second_instance(windows, pending, {"ormavel", "--open-dir", "/b"},
                     [&] { return counter.next_label(windows.labels()); });
  EXPECT_TRUE(windows.events.empty());
  // The counter would begin at w2, finds it in use and gives w3.
  EXPECT_EQ(windows.open, (std::vector<std::string>{"w2", "w3"}));
  EXPECT_EQ(pending.take(), "/b");  // the new window's page takes it when it starts
}

TEST(OpenDir, LaterLaunchWithoutAFolderAlwaysShowsAWindow) {
  PendingOpenDir pending;
  struct Case {
    std::vector<std::string> open;
    std::vector<std::string> focused_after;
    std::vector<std::string> open_after;
  };
  // "toast" does not count as a workspace window: it is neither brought forward in the first row
  // nor enough to prevent a new window in the second.
  for (const Case& c : {Case{{"toast", "w2"}, {"w2"}, {"toast", "w2"}},  // main closed, w2 minimized
                        Case{{"toast"}, {}, {"toast", "w2"}},            // no workspace window left
                        Case{{}, {}, {"w2"}}}) {
    // Numbers are not given out twice, so each row needs its own counter; with a shared one the
    // last row would get w3 instead of w2.
    WindowCounter counter;
    FakeWindowHost windows;
    windows.open = c.open;
    on_second_instance(windows, pending, {"ormavel"}, [&] { return counter.next_label(windows.labels()); });
    EXPECT_EQ(windows.focus_requests, c.focused_after);
    EXPECT_EQ(windows.open, c.open_after);
    EXPECT_TRUE(windows.events.empty());
  }
  // No launch named a folder, so nothing may be waiting, even after the rows that opened a window.
  EXPECT_EQ(pending.take(), std::nullopt);
}

TEST(Quit, AsksOnlyWhileSessionsAreBusyAndUnconfirmed) {
  FakeWindowHost windows;
  EXPECT_FALSE(quit::should_ask_before_quit(windows, [] { return std::size_t{0}; }));
  EXPECT_TRUE(windows.events.empty());

  EXPECT_TRUE(quit::should_ask_before_quit(windows, [] { return std::size_t{2}; }));
  ASSERT_EQ(windows.events.size(), 1u);
  EXPECT_EQ(windows.events[0].target, "*");
  EXPECT_EQ(windows.events[0].event, "app://quit-requested");
  EXPECT_EQ(windows.events[0].payload, 2);

  // Once confirmed, the same two busy sessions no longer raise the question. The flag is cleared
  // right after the check; left set, it would decide the windowless case below and stop later
  // tests in this process from asking.
  quit::CONFIRMED = true;
  EXPECT_FALSE(quit::should_ask_before_quit(windows, [] { return std::size_t{2}; }));
  quit::CONFIRMED = false;

  // With no window left to ask, the exit goes on.
  FakeWindowHost windowless;
  windowless.open.clear();
  EXPECT_FALSE(quit::should_ask_before_quit(windowless, [] { return std::size_t{2}; }));
  EXPECT_TRUE(windowless.events.empty());
}

// The first call gives w2. The second comes to w3, finds it in use and gives w4. The third gives
// w5 although w3 is free again, because the counter only moves forward.
TEST(WindowCounter, SkipsLabelsInUseAndNeverReuses) {
  WindowCounter counter;
  EXPECT_EQ(counter.next_label({"main"}), "w2");
  EXPECT_EQ(counter.next_label({"main", "w3"}), "w4");
  EXPECT_EQ(counter.next_label({"main"}), "w5");
}

}  // namespace
}  // namespace ormavel::app

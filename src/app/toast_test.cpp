/*
 * Drives the toast commands and new_window through a real dispatcher, with a fake window host in
 * place of the desktop. Tests stage a situation by setting the fake's open labels, work area or
 * toast error, make calls under a window label, and then read the answer together with the events,
 * frames and focus requests the fake recorded. GoogleTest builds a new fixture for each test, so
 * queue, counter and windows start afresh, but within one test they carry over from call to call.
 */
#include <gtest/gtest.h>

#include "app/shell_commands.h"
#include "app/toast_commands.h"
#include "app/toast_state.h"
#include "app/window_counter.h"
#include "core/testing/command_call.h"
#include "host/testing/fake_window_host.h"

namespace ormavel::app {
namespace {

using host::Json;
using host::ScreenRect;
using core::testing::Answer;
using host::testing::FakeWindowHost;

// Member order matters here: the dispatcher is constructed from state and runtime, so both must be
// declared before it.
class ToastCommandsTest : public ::testing::Test {
 protected:
  core::ManagedState state;
  host::Runtime runtime{1};
  core::Dispatcher dispatcher{state, runtime};
  FakeWindowHost windows;

  void SetUp() override {
    state.manage("WindowCounter", std::make_shared<WindowCounter>());
    state.manage("ToastState", std::make_shared<ToastState>());
    state.manage("PendingToasts", std::make_shared<PendingToasts>());
    register_shell_commands(dispatcher);
    register_toast_commands(dispatcher);
  }

  // The window argument is the label the call is made under. The commands see it as the sender,
  // which is how push tests choose their source.
  Answer call(const std::string& window, const std::string& name, Json args = Json::object()) {
    return core::testing::call_command(dispatcher, windows, window, name, std::move(args));
  }
  // The notice is sent without source or placement, so finding them in the delivered payload
  // proves that the command added them.
  Answer push(const std::string& window, const std::string& placement, int pane = 1) {
    return call(window, "toast_push", {{"placement", placement}, {"notice", {{"paneId", pane}, {"kind", "ask"}}}});
  }
  // Gives the target of each matching event, so the size of the result is also the number of
  // deliveries.
  std::vector<std::string> events_named(const std::string& name) const {
    std::vector<std::string> targets;
    for (const auto& e : windows.events)
      if (e.event == name) targets.push_back(e.target);
    return targets;
  }
};

// The counter starts at 0 and the label adds 2, so three calls give w2, w3 and w4. Closing w3 does
// not turn the counter back: the next call has 3 and gives w5.
TEST_F(ToastCommandsTest, ExtraWindowLabelsAreNeverReused) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(call("main", "new_window").ok);
  EXPECT_EQ(windows.open, (std::vector<std::string>{"main", "w2", "w3", "w4"}));
  windows.close_window("w3");
  ASSERT_TRUE(call("main", "new_window").ok);
  EXPECT_EQ(windows.open, (std::vector<std::string>{"main", "w2", "w4", "w5"}));
}

// One push has to arrive by both routes, as an event and in the queue, with the same content.
TEST_F(ToastCommandsTest, PushQueuesAndDeliversTheNoticeWithItsSource) {
  windows.open = {"main", "w2"};
  ASSERT_TRUE(push("w2", "bottom-left", 7).ok);
  EXPECT_EQ(windows.open, (std::vector<std::string>{"main", "w2", "toast"}));
  const Json expected{{"paneId", 7}, {"kind", "ask"}, {"source", "w2"}, {"placement", "bottom-left"}};
  ASSERT_EQ(events_named("toast://push").size(), 1u);
  EXPECT_EQ(windows.events.back().payload, expected);
  EXPECT_EQ(call("toast", "toast_ready").value, Json::array({expected}));
  // The first toast_ready emptied the queue, so a second one gets an empty array and not the
  // notice again.
  EXPECT_EQ(call("toast", "toast_ready").value, Json::array());

  // A height of 0 leads to hiding, yet the queue must still be cleared, because layout empties it
  // before looking at the height.
  ASSERT_TRUE(push("w2", "top-left").ok);
  ASSERT_TRUE(call("toast", "toast_layout", {{"height", 0}}).ok);
  EXPECT_EQ(call("toast", "toast_ready").value, Json::array());
}

// The cases fail at successive steps of a push: reading the placement, making the toast window,
// and emitting the event after the notice has been queued.
TEST_F(ToastCommandsTest, RefusedPushesLeaveNothingBehind) {
  struct Case {
    const char* name;
    const char* window;
    const char* placement;
    // Handed to the fake host as the reason the toast window cannot be made; nullopt lets that
    // step succeed.
    std::optional<std::string> toast_error;
    std::string message;
    // Whether the toast window exists after the refusal. It does when only the emit failed, since
    // the window is made before that.
    bool window_made;
  };
  const Case cases[] = {
      {"the page's own placement", "main", "system", std::nullopt, "通知の場所が正しくありません", false},
      {"toast window cannot be made", "main", "top-right", "通知の窓を作れませんでした: no display",
       "通知の窓を作れませんでした: no display", false},
      // The notice was queued before the emit failed: a later toast_ready must not hand it out.
      {"emit fails", "gone", "top-right", std::nullopt, "no window labelled gone", true},
  };
  for (const Case& c : cases) {
    // Only the window list, events and error are reset between cases. The queue is shared, so a
    // notice left by one case would show up in the toast_ready check below.
    FakeWindowHost fresh;
    windows.open = fresh.open;
    windows.events.clear();
    windows.toast_error = c.toast_error;
    const Answer answer = push(c.window, c.placement);
    EXPECT_FALSE(answer.ok) << c.name;
    EXPECT_EQ(answer.value, c.message) << c.name;
    EXPECT_EQ(std::ranges::count(windows.open, "toast") == 1, c.window_made) << c.name;
    EXPECT_TRUE(events_named("toast://push").empty()) << c.name;
    EXPECT_EQ(call("toast", "toast_ready").value, Json::array()) << c.name;
  }
}

// Follows layout through its outcomes in turn: no toast window, a placed frame, a hidden window,
// and a screen of unknown size.
TEST_F(ToastCommandsTest, LayoutPlacesTheWindowOnThePushersScreenOrHidesIt) {
  windows.open = {"main", "w2"};
  windows.work_area = ScreenRect{.x = 0, .y = 0, .width = 1280, .height = 900};
  ASSERT_TRUE(call("toast", "toast_layout", {{"height", 200}}).ok);  // no toast window yet
  EXPECT_FALSE(windows.toast_frame);

  ASSERT_TRUE(push("w2", "bottom-right").ok);
  ASSERT_TRUE(call("toast", "toast_layout", {{"height", 5000}}).ok);
  // The expected frame keeps 12 from the edges of the 1280 by 900 area: x is 1280 - 360 - 12 =
  // 908, and the requested height of 5000 is cut to 900 - 2 * 12 = 876, which puts the top at 12.
  EXPECT_EQ(windows.toast_frame, (ScreenRect{908, 12, 360, 876}));
  ASSERT_TRUE(call("toast", "toast_layout", {{"height", 0}}).ok);
  EXPECT_TRUE(windows.toast_hidden);

  // The earlier push left w2 as the source and hiding did not close the toast window, so this call
  // gets as far as the work area and fails there.
  windows.work_area.reset();
  const Answer unknown = call("toast", "toast_layout", {{"height", 80}});
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.value, "画面の大きさが分かりません");
}

// The same request is made for a closed and an open source. The first must answer null without an
// event or focus request, so the single event counted afterwards belongs to the second.
TEST_F(ToastCommandsTest, OpeningAPaneOfAClosedWindowDoesNothing) {
  windows.open = {"main", "toast"};
  const Answer closed = call("toast", "toast_open", {{"source", "w2"}, {"paneId", 3}});
  EXPECT_TRUE(closed.ok);
  EXPECT_EQ(closed.value, Json());
  EXPECT_TRUE(windows.events.empty());
  EXPECT_TRUE(windows.focus_requests.empty());

  ASSERT_TRUE(call("toast", "toast_open", {{"source", "main"}, {"paneId", 3}}).ok);
  ASSERT_EQ(windows.events.size(), 1u);
  EXPECT_EQ(windows.events[0].target, "main");
  EXPECT_EQ(windows.events[0].event, "toast://open-pane");
  // The payload is the bare pane number, not an object around it.
  EXPECT_EQ(windows.events[0].payload, 3);
  EXPECT_EQ(windows.focus_requests, std::vector<std::string>{"main"});
}

}  // namespace
}  // namespace ormavel::app

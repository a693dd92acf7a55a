/*
 * Drives the browser host's windows over in-memory connections and checks which connection gets
 * which frame. A test attaches connections, feeds text frames through on_frame or calls the host
 * directly, then reads what was recorded. Routed calls, focus callbacks and the ending of pages
 * and windows are checked only after drain_main_loop, because the host leaves them to the main
 * loop. Events, output, pongs and acknowledgements are checked with no drain, which shows that
 * they don't wait for it. The held-exit test stands apart from the fixture and builds its own loop
 * and host for each case.
 */
#include "host/testing/main_loop.h"
#include "host/browser_host_windows.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include <atomic>
#include <thread>

namespace ormavel::host {
namespace {

/// Records what the host sends over one page connection.
class RecordingConnection final : public PageConnection {
 public:
  // Parsed on arrival, so tests compare JSON values rather than the exact text of a frame.
  void send(std::shared_ptr<const std::string> frame) override { frames.push_back(Json::parse(*frame)); }
  void send_binary(std::shared_ptr<const std::string> frame) override { binary.push_back(*frame); }
  void close() override { closed = true; }
  std::vector<Json> frames;
  std::vector<std::string> binary;
  // Atomic because the shut-down test polls it from a second thread. The two vectors have no lock,
  // so read them only while nothing is sending.
  std::atomic<bool> closed{false};
};

class BrowserWindowsTest : public ::testing::Test {
 protected:
  struct Page {
    // The host holds connections by weak pointer, so this is what keeps one alive: a test must
    // hold its Page for as long as it expects frames.
    std::shared_ptr<RecordingConnection> connection = std::make_shared<RecordingConnection>();
    std::uint64_t id = 0;
  };

  Page open(std::string label, std::string page_id = "") {
    Page page;
    // attach gives nothing once the host is shutting down, and value() would then throw, so this
    // helper is for use before shut_down only.
    page.id = windows.attach(std::move(label), std::move(page_id), page.connection).value();
    return page;
  }

  // Answers to calls carry "id" and no "event", so they are left out here.
  static std::vector<std::string> events(const Page& page) {
    std::vector<std::string> names;
    for (const auto& f : page.connection->frames)
      if (f.contains("event")) names.push_back(f["event"]);
    return names;
  }

  static HostConfig granted_config() {
    HostConfig granted;
    granted.context.version = "0.1.1";
    // "w*" covers labels such as "w2", from which the test of calls asks for the version; without
    // the grant that call would be refused.
    granted.context.granted_windows = {"main", "w*"};
    return granted;
  }

  // Must be declared before windows, which keeps a reference to it. Through that reference,
  // callbacks set inside a test still reach a host that is already built.
  HostConfig config = granted_config();
  BrowserWindows windows{config, nullptr, 4711, "tok"};
};

TEST_F(BrowserWindowsTest, EventsReachTheConnectionsOfTheirLabel) {
  auto main1 = open("main");
  auto main2 = open("main");
  auto other = open("w2");
  // Two connections share "main", yet the label is listed once.
  EXPECT_EQ(windows.labels(), (std::vector<std::string>{"main", "w2"}));

  windows.emit_to("main", "a://one", 1);
  windows.emit_to("nobody", "a://lost", 1);
  windows.emit_all("a://all", 2);

  EXPECT_EQ(events(main1), (std::vector<std::string>{"a://one", "a://all"}));
  EXPECT_EQ(events(main2), (std::vector<std::string>{"a://one", "a://all"}));
  EXPECT_EQ(events(other), (std::vector<std::string>{"a://all"}));
  EXPECT_EQ(main1.connection->frames[0], (Json{{"event", "a://one"}, {"payload", 1}}));
}

TEST_F(BrowserWindowsTest, OutputGoesAsBinaryFramesAndAcknowledgementsComeBackAtOnce) {
  auto main = open("main");
  auto other = open("w2");
  const std::uint8_t bytes[] = {'h', 'i', 0xff};
  windows.send_output("main", "", 0x01020304, bytes);
  // The id leads as four bytes, lowest first: 0x01020304 becomes 04 03 02 01. The three output
  // bytes follow unchanged, 7 in all; 0xff shows that they need not be valid UTF-8.
  EXPECT_EQ(main.connection->binary, (std::vector<std::string>{std::string("\x04\x03\x02\x01hi\xff", 7)}));
  EXPECT_TRUE(other.connection->binary.empty());

  std::vector<std::tuple<std::string, std::uint32_t, std::uint64_t>> acks;
  config.on_output_ack = [&](std::string_view label, std::uint32_t id, std::uint64_t n) {
    acks.emplace_back(label, id, n);
  };
  // The frame gives only the output id and the byte count. The label "w2" that the callback sees
  // comes from the connection it arrived on.
  windows.on_frame(other.id, R"({"ack":[7,65536]})");
  // A negative count can't become the unsigned value the callback takes, so this one must be
  // dropped: the list below has a single entry.
  windows.on_frame(main.id, R"({"ack":[1,-5]})");
  // Not through the main loop: a flooding shell must not wait behind the page's calls.
  EXPECT_EQ(acks, (std::vector<std::tuple<std::string, std::uint32_t, std::uint64_t>>{{"w2", 7, 65536}}));
}

TEST_F(BrowserWindowsTest, OutputOfAPagesSessionReachesOnlyThatPageOfTheWindow) {
  auto tab_a = open("main", "page-a");
  auto tab_b = open("main", "page-b");
  auto other = open("w2", "page-a");
  struct Case {
    std::string page;
    bool to_a, to_b;
  };
  // An empty page id addresses every connection of the window, while an id that no connection has,
  // "gone", reaches none.
  const std::vector<Case> cases{
      {"page-a", true, false}, {"page-b", false, true}, {"", true, true}, {"gone", false, false}};
  for (const auto& c : cases) {
    // The same two connections serve all cases, so frames from the case before must go first.
    for (auto* tab : {&tab_a, &tab_b}) tab->connection->binary.clear();
    const std::uint8_t bytes[] = {'x'};
    windows.send_output("main", c.page, 9, bytes);
    EXPECT_EQ(tab_a.connection->binary.size(), c.to_a ? 1u : 0u) << "for page '" << c.page << "'";
    EXPECT_EQ(tab_b.connection->binary.size(), c.to_b ? 1u : 0u) << "for page '" << c.page << "'";
  }
  EXPECT_TRUE(other.connection->binary.empty());  // another window's page, even under the same id
}

TEST_F(BrowserWindowsTest, FocusFollowsTheLastReportUntilWithdrawnOrGone) {
  std::vector<std::string> focused;
  config.on_window_focused = [&](WindowHost&, std::string_view label) { focused.emplace_back(label); };
  auto main = open("main");
  auto other = open("w2");
  EXPECT_EQ(windows.focused_label(), std::nullopt);

  windows.on_frame(main.id, R"({"focus":true})");
  windows.on_frame(other.id, R"({"focus":true})");
  EXPECT_EQ(windows.focused_label(), "w2");
  // Only the connection that holds the focus can withdraw it. Otherwise a late "false" from the
  // window just left would wipe out the newer report.
  windows.on_frame(main.id, R"({"focus":false})");  // not the focused one: no change
  EXPECT_EQ(windows.focused_label(), "w2");
  // Losing the focused connection leaves no focus at all; it does not fall back to "main", which
  // reported earlier.
  windows.detach(other.id);
  EXPECT_EQ(windows.focused_label(), std::nullopt);
  testing::drain_main_loop();
  // One callback for each report of gained focus; the withdrawal and the detach add none.
  EXPECT_EQ(focused, (std::vector<std::string>{"main", "w2"}));
}

TEST_F(BrowserWindowsTest, CallsAreAnsweredOnTheCallingConnection) {
  auto main = open("main");
  auto other = open("w2");
  windows.on_frame(other.id, R"({"id":5,"cmd":"builtin.app.version"})");
  windows.on_frame(other.id, R"({"id":6,"cmd":"no_such_command"})");
  // Malformed because "args" is text rather than an object.
  windows.on_frame(other.id, R"({"id":7,"cmd":"x","args":"text"})");

  // Calls run on the main loop; a malformed one is refused at once, so answers are matched by id.
  testing::drain_main_loop();
  ASSERT_EQ(other.connection->frames.size(), 3u);
  std::map<int, Json> answers;
  for (const Json& frame : other.connection->frames) answers[frame["id"].get<int>()] = frame;
  EXPECT_EQ(answers[5], (Json{{"id", 5}, {"ok", true}, {"value", "0.1.1"}}));
  EXPECT_EQ(answers[6], (Json{{"id", 6}, {"ok", false}, {"error", "command no_such_command not found"}}));
  EXPECT_EQ(answers[7]["ok"], false);
  EXPECT_TRUE(main.connection->frames.empty());
}

TEST_F(BrowserWindowsTest, OpenWindowAsksTheFocusedPageElseAny) {
  auto first = open("main");
  auto second = open("w2");
  // "w2" is already open, so there is nothing to ask for. The frame counts of 1 below also show
  // that no request went out.
  EXPECT_FALSE(windows.open_window("w2"));

  EXPECT_TRUE(windows.open_window("w3"));
  // No page has reported focus yet, so the request goes to one of the open connections, here the
  // first attached. Its URL is built from the port and token given to the constructor, with the
  // new label as "window".
  ASSERT_EQ(first.connection->frames.size(), 1u);
  EXPECT_EQ(first.connection->frames[0],
            (Json{{"event", "host://open-window"},
                  {"payload", {{"label", "w3"}, {"url", "http://127.0.0.1:4711/?token=tok&window=w3"}}}}));

  // From here on the choice is no longer open: the focused page gets the request.
  windows.on_frame(second.id, R"({"focus":true})");
  EXPECT_TRUE(windows.open_window("w4"));
  ASSERT_EQ(second.connection->frames.size(), 1u);
  EXPECT_EQ(second.connection->frames[0]["payload"]["label"], "w4");
}

TEST_F(BrowserWindowsTest, WindowIsDestroyedWhenItsLastConnectionGoes) {
  std::vector<std::string> destroyed;
  config.on_window_destroyed = [&](WindowHost&, std::string_view label) { destroyed.emplace_back(label); };
  auto a = open("main");
  auto b = open("main");
  auto c = open("w2");

  // Closing only closes the connections. The window lives on until the transport reports each of
  // them gone through detach.
  EXPECT_TRUE(windows.close_window("main"));
  EXPECT_TRUE(a.connection->closed && b.connection->closed && !c.connection->closed);
  EXPECT_FALSE(windows.close_window("nobody"));

  windows.detach(a.id);
  testing::drain_main_loop();
  // One of the two connections is still attached, so the window must stay.
  EXPECT_TRUE(destroyed.empty());
  windows.detach(b.id);
  testing::drain_main_loop();
  EXPECT_EQ(destroyed, (std::vector<std::string>{"main"}));
  EXPECT_EQ(windows.labels(), (std::vector<std::string>{"w2"}));
}

TEST_F(BrowserWindowsTest, APageThatLostItsConnectionHasTheGraceToComeBack) {
  std::vector<std::string> closed, destroyed;
  // Short enough to wait out in a test. The loop below waits 300 ms, three times as long, and
  // keeps draining because the timers fire only while the main loop runs.
  config.page_grace = std::chrono::milliseconds(100);
  config.on_page_closed = [&](WindowHost&, std::string_view label, std::string_view page) {
    closed.push_back(std::string(label) + "/" + std::string(page));
  };
  config.on_window_destroyed = [&](WindowHost&, std::string_view label) { destroyed.emplace_back(label); };
  const auto wait_out_the_grace = [] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) {
      testing::drain_main_loop();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    testing::drain_main_loop();  // the grace timers run here: once more after they are surely due
  };
  auto reloading = open("main", "p1");
  auto other_tab = open("main", "p2");

  windows.detach(reloading.id);
  testing::drain_main_loop();
  // Same label and page id within the 100 ms, as after a reload: the page counts as returned, so
  // the timer from the detach must end nothing.
  reloading = open("main", "p1");
  wait_out_the_grace();
  EXPECT_TRUE(closed.empty());

  windows.detach(reloading.id);
  wait_out_the_grace();
  EXPECT_EQ(closed, (std::vector<std::string>{"main/p1"}));
  // "p2" still holds the window open, so only the page has ended.
  EXPECT_TRUE(destroyed.empty());

  windows.detach(other_tab.id);
  wait_out_the_grace();
  EXPECT_EQ(closed, (std::vector<std::string>{"main/p1", "main/p2"}));
  // With its last page gone for good the window ends as well, after the same grace and not a
  // second one.
  EXPECT_EQ(destroyed, (std::vector<std::string>{"main"}));
}

TEST_F(BrowserWindowsTest, PingsAreAnsweredAtOnce) {
  auto main = open("main");
  windows.on_frame(main.id, R"({"ping":41})");
  // No drain comes before this check, so the pong has to be sent from within on_frame.
  EXPECT_EQ(main.connection->frames, (std::vector<Json>{{{"pong", 41}}}));
}

TEST_F(BrowserWindowsTest, ClipboardsKeepTextWithinTheRun) {
  const auto read = [&](Clipboard which) {
    // Starts as "unread" to tell a callback that never ran from one that reports no text. The
    // callback writes to this local by reference, so the host has to answer before
    // read_clipboard_text returns.
    std::optional<std::string> got = "unread";
    windows.read_clipboard_text(which, [&](std::optional<std::string> text) { got = std::move(text); });
    return got;
  };
  EXPECT_EQ(read(Clipboard::standard), std::nullopt);
  windows.write_clipboard_text(Clipboard::standard, "copied");
  windows.write_clipboard_text(Clipboard::primary, "selected");
  // Each clipboard keeps its own text: the later write to primary leaves this one alone.
  EXPECT_EQ(read(Clipboard::standard), "copied");
  EXPECT_EQ(read(Clipboard::primary), "selected");
}

TEST_F(BrowserWindowsTest, ShutDownClosesEveryConnectionAndRefusesNewOnes) {
  auto a = open("main");
  // Plays the transport: it sees the close, then detaches. shut_down waits for that detach, and
  // without it would sit out its whole 5 seconds.
  std::thread page_side([&] {
    while (!a.connection->closed) std::this_thread::yield();
    windows.detach(a.id);
  });
  windows.shut_down(std::chrono::seconds(5));
  page_side.join();
  EXPECT_TRUE(a.connection->closed);
  // The refusal is lasting: it still holds after shut_down has returned.
  EXPECT_EQ(windows.attach("main", "", std::make_shared<RecordingConnection>()), std::nullopt);
}

// An exit that is held keeps one outcome, and each new request replaces it: "restart" then "exit"
// ends without a restart, the reverse order with one.
TEST(BrowserWindowsExit, TheLatestRequestDecidesWhetherAHeldExitRestarts) {
  struct Case {
    std::vector<std::string> requests;
    bool restarts;
  };
  for (const Case& c : {Case{{"restart"}, true}, Case{{"restart", "exit"}, false}, Case{{"exit", "restart"}, true},
                        Case{{}, false}}) {
    HostConfig config;
    bool hold = true;  // shells busy until the user confirms
    int asked = 0;
    config.should_hold_exit = [&](WindowHost&) {
      ++asked;
      return hold;
    };
    // Declared before windows, so it is unreferenced only after the host that points to it is
    // gone.
    std::unique_ptr<GMainLoop, decltype(&g_main_loop_unref)> loop(g_main_loop_new(nullptr, FALSE), g_main_loop_unref);
    BrowserWindows windows{config, loop.get(), 4711, "tok"};
    for (const auto& request : c.requests) request == "exit" ? windows.request_exit(0) : windows.request_restart();
    testing::drain_main_loop();
    // Each request asks the hook once: twice for the two-step cases, not at all for the empty one.
    EXPECT_EQ(asked, static_cast<int>(c.requests.size()));
    hold = false;
    // In the empty case no exit is held, and resuming must not turn into a restart.
    windows.resume_exit();
    testing::drain_main_loop();
    EXPECT_EQ(windows.restart_requested(), c.restarts) << c.requests.size();
  }
}

}  // namespace
}  // namespace ormavel::host

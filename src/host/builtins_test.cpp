/*
 * Sends calls through a real InvokeRouter over a fake window host and checks the answer the page
 * would get. The route helper also stands in for the application, with take_open_dir as its one
 * command, so the tests cover how names are divided between built-ins, application and refusal.
 * Calls routed to the opener use only addresses and paths expected to be refused, so a passing run
 * opens nothing on the desktop.
 */
#include "host/builtins.h"

#include <gtest/gtest.h>

#include "host/invoke_router.h"
#include "host/system_opener.h"
#include "host/testing/fake_window_host.h"

namespace ormavel::host {
namespace {

struct Answer {
  // Tells a refused call from one that was never answered, as ok is false in both.
  bool settled = false;
  bool ok = false;
  Json value;
};

// "main" and "toast" are exact patterns; "w*" takes in every label that starts with "w".
const AppContext kContext = [] {
  AppContext context;
  context.version = "0.1.1";
  context.granted_windows = {"main", "toast", "w*"};
  return context;
}();

// The responder writes to a local by reference, so this suits only calls that are answered before
// route returns. A later answer would write to a variable that no longer exists.
Answer route(WindowHost& windows, std::string command, Json args, std::string window = "main",
             const AppContext& context = kContext) {
  Answer answer;
  InvokeRouter router(
      windows,
      [](Invoke& inv, WindowHost&) {
        // Returning false hands the name back to the router, which then refuses it as not found.
        if (inv.command != "take_open_dir") return false;
        inv.responder.resolve(nullptr);
        return true;
      },
      context);
  router.route(Invoke{std::move(command), std::move(args), std::move(window), Responder([&](bool ok, Json v) {
                        answer = {true, ok, std::move(v)};
                      })});
  return answer;
}

TEST(Builtins, GrantedOperationsAnswerInGrantedWindows) {
  testing::FakeWindowHost windows;
  for (const char* label : {"main", "toast", "w2", "w7"}) {
    auto version = route(windows, "builtin.app.version", Json::object(), label);
    EXPECT_TRUE(version.ok) << label;
    EXPECT_EQ(version.value, "0.1.1");
  }
  // The two clipboards get different texts, so an operation bound to the wrong one would show in
  // the reads below.
  route(windows, "builtin.clipboard.write_text", {{"text", "hello"}});
  route(windows, "builtin.clipboard.write_primary_text", {{"text", "selected"}});
  EXPECT_EQ(route(windows, "builtin.clipboard.read_text", Json::object()).value, "hello");
  EXPECT_EQ(route(windows, "builtin.clipboard.read_primary_text", Json::object()).value, "selected");
  route(windows, "builtin.event.emit_to", {{"target", "w2"}, {"event", "x://y"}, {"payload", {1, 2}}});
  ASSERT_EQ(windows.events.size(), 1u);
  EXPECT_EQ(windows.events[0].target, "w2");
  EXPECT_EQ(windows.events[0].payload, Json({1, 2}));
}

TEST(Builtins, PlainNoticesGoToTheApplicationsNotifier) {
  testing::FakeWindowHost windows;
  // A copy, so that the notifier is set for this test alone; kContext stays without one, which the
  // last check relies on.
  AppContext context = kContext;
  std::vector<std::string> posted;
  context.plain_notice = [&](const std::string& title, const std::string& body, const std::string& sound) {
    posted.push_back(title + "|" + body + "|" + sound);
    // A returned text is the notifier's error, and nothing means success. Only the title "full"
    // fails here.
    return title == "full" ? std::optional<std::string>("server full") : std::nullopt;
  };
  const auto notify = [&](Json args) {
    return route(windows, "builtin.notification.notify", std::move(args), "w2", context);
  };
  EXPECT_TRUE(notify({{"title", "Build"}, {"body", "done"}, {"sound", "Ormavel Done"}}).ok);
  EXPECT_TRUE(notify({{"title", "Build"}, {"body", 3}}).ok);  // a body that is not text is left empty
  const auto refused = notify({{"title", "full"}, {"body", "x"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, "server full");
  // "Build||" is the second call: its body 3 is not text and its sound is missing, so both arrive
  // empty. The refused notice is listed too, since the refusal came from the notifier itself.
  EXPECT_EQ(posted, (std::vector<std::string>{"Build|done|Ormavel Done", "Build||", "full|x|"}));
  // Permission is reported as granted whatever the notifier; the next check shows that posting can
  // still be refused.
  EXPECT_TRUE(route(windows, "builtin.notification.is_permission_granted", Json::object()).value.get<bool>());
  EXPECT_FALSE(route(windows, "builtin.notification.notify", {{"title", "x"}}).ok);  // no notifier set
}

TEST(Builtins, RefusesWhatIsNotGranted) {
  testing::FakeWindowHost windows;
  struct Case {
    const char* command;
    const char* window;
  };
  // The first case is a real operation in a window that no pattern matches. The others come from
  // granted windows but name operations that are not in the table, down to the bare prefix.
  for (const Case& c : {Case{"builtin.app.version", "x1"}, Case{"builtin.window.set_title", "main"},
                        Case{"builtin.window.close", "main"}, Case{"builtin.window.set_size", "w2"},
                        Case{"builtin.opener.open_path", "main"}, Case{"builtin.", "main"}}) {
    auto answer = route(windows, c.command, Json::object(), c.window);
    // A refusal has to reach the page as an answer, or its call would wait forever.
    EXPECT_TRUE(answer.settled);
    EXPECT_FALSE(answer.ok) << c.command << " in " << c.window;
  }
}

TEST(Builtins, OpenerOpensOnlyAddressesInItsScope) {
  // The scheme is compared with case, so "HTTPS:" is refused although "https:" is allowed. A bare
  // path and an empty address fail as well.
  for (const char* url : {"ftp://example.org/x", "file:///etc/passwd", "/etc/passwd", "javascript:alert(1)", "",
                          "HTTPS://upper.example"})
    EXPECT_FALSE(opener_may_open(url)) << url;
  for (const char* url : {"https://example.org", "http://127.0.0.1:1/", "mailto:a@example.org", "tel:+81"})
    EXPECT_TRUE(opener_may_open(url)) << url;

  testing::FakeWindowHost windows;
  auto refused = route(windows, "builtin.opener.open_url", {{"url", "ftp://example.org/x"}});
  EXPECT_FALSE(refused.ok);
  // The refusal repeats the address, so the page can show what was blocked.
  EXPECT_EQ(refused.value, "opening ftp://example.org/x is not allowed");
  // The path is relative, and the error from reveal_in_folder comes back as a rejection.
  EXPECT_FALSE(route(windows, "builtin.opener.reveal_item_in_dir", {{"path", "relative/x"}}).ok);
}

TEST(InvokeRouter, SendsOtherNamesToTheApplicationAndRefusesUnknownOnes) {
  testing::FakeWindowHost windows;
  EXPECT_TRUE(route(windows, "take_open_dir", Json::object()).ok);
  // One letter more than the application's command: names must match in full. The null arguments
  // also show that a refusal does not depend on them.
  auto unknown = route(windows, "take_open_dirs", nullptr);
  EXPECT_FALSE(unknown.ok);
  EXPECT_NE(unknown.value.get<std::string>().find("not found"), std::string::npos);
}

}  // namespace
}  // namespace ormavel::host

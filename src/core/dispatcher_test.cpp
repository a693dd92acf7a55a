/*
 * Exercises command dispatch from end to end: a JSON object of arguments goes in, typed parameters
 * reach a lambda, and a Responder carries the answer back. The fixture registers small commands
 * that mostly echo their arguments as JSON, so a test can compare the dumped result with what it
 * sent. Its call() turns the responder into a blocking wait, which lets immediate, worker-run and
 * refused commands be checked the same way. The deferred test needs a runtime with one worker, so
 * it builds its own dispatcher. The last test checks ManagedState alone.
 */
#include "core/dispatcher.h"

#include <gtest/gtest.h>

#include <future>
#include <map>

#include "host/testing/fake_window_host.h"

namespace ormavel::core {
namespace {

using host::testing::FakeWindowHost;

// What the responder was given: value is the result when ok is true and the error text otherwise.
struct Answer {
  bool ok = false;
  Json value;
};

class DispatcherTest : public ::testing::Test {
 protected:
  // Members are initialised in this order and destroyed in reverse, so state and runtime must stay
  // above dispatcher, which is built from both.
  ManagedState state;
  host::Runtime runtime{2};
  Dispatcher dispatcher{state, runtime};
  FakeWindowHost windows;

  /// Calls a command and waits for its answer (async ones settle on a worker).
  std::optional<Answer> call(const std::string& name, Json args) {
    // The callback shares ownership of the promise because it may run on a worker, at a time this
    // function does not control. A second answer would make set_value throw, so the promise also
    // holds commands to one answer.
    auto promise = std::make_shared<std::promise<Answer>>();
    auto future = promise->get_future();
    host::Invoke inv{name, std::move(args), "main",
                     host::Responder([promise](bool ok, Json v) { promise->set_value({ok, std::move(v)}); })};
    // A name that dispatch does not handle leaves the promise unfilled, so get() must not be
    // reached on that path.
    if (!dispatcher.dispatch(inv, windows)) return std::nullopt;
    return future.get();
  }

  void SetUp() override {
    // Types and key names pair up by position: id is read as 32 bits unsigned, rows and cols as
    // 16.
    dispatcher.add_sync<std::uint32_t, std::uint16_t, std::uint16_t>(
        "pty_resize", {"id", "rows", "cols"},
        [](CallContext&, std::uint32_t id, std::uint16_t rows, std::uint16_t cols) -> CommandResult {
          return Json{{"id", id}, {"rows", rows}, {"cols", cols}};
        });
    // An optional parameter is empty both when its key is missing and when it is null; the echo
    // writes null for either. The window label comes from the Invoke, not from the arguments.
    dispatcher.add_sync<std::uint16_t, std::optional<std::string>, std::optional<bool>>(
        "pty_spawn", {"rows", "cwd", "persistent"},
        [](CallContext& c, std::uint16_t rows, std::optional<std::string> cwd, std::optional<bool> p) -> CommandResult {
          return Json{{"rows", rows}, {"cwd", cwd ? Json(*cwd) : Json()}, {"persistent", p ? Json(*p) : Json()},
                      {"window", c.window}};
        });
    // A plain Json parameter accepts null but its key must be present, while the optional one may
    // be left out; "none" makes that absence visible in the result.
    dispatcher.add_sync<std::uint64_t, Json, std::optional<Json>>(
        "values", {"req", "look", "extra"},
        [](CallContext&, std::uint64_t req, Json look, std::optional<Json> extra) -> CommandResult {
          return Json{{"req", req}, {"look", look}, {"extra", extra ? *extra : Json("none")}};
        });
    dispatcher.add_sync<std::vector<std::string>, std::map<std::string, std::string>, double>(
        "lists", {"keep", "accels", "height"},
        [](CallContext&, std::vector<std::string> keep, std::map<std::string, std::string> accels,
           double height) -> CommandResult { return Json{{"keep", keep}, {"accels", accels}, {"height", height}}; });
    dispatcher.add_sync<>("fails", {}, [](CallContext&) { return CommandResult::fail("失敗しました: boom"); });
    dispatcher.add_async<std::uint32_t>("slow_echo", {"id"},
                                        [](CallContext&, std::uint32_t id) -> CommandResult { return Json(id); });
  }
};

TEST_F(DispatcherTest, ConvertsArgumentsByType) {
  struct Case {
    const char* command;
    Json args;
    bool ok;
    const char* named;  // key the rejection must name, or the expected result when ok
  };
  // The integer rows sit on both sides of a limit: 65535 fits rows and 70000 does not, 4294967295
  // fits id and 4294967296 does not. A floating-point 1.0 is refused for an integer even though
  // its value is whole. Expected results list their keys alphabetically, as dump() writes them.
  const Case cases[] = {
      {"pty_resize", {{"id", 1}, {"rows", 24}, {"cols", 80}}, true, R"({"cols":80,"id":1,"rows":24})"},
      {"pty_resize", {{"id", 4294967295u}, {"rows", 65535}, {"cols", 0}}, true,
       R"({"cols":0,"id":4294967295,"rows":65535})"},
      {"pty_resize", {{"id", 1}, {"rows", 70000}, {"cols", 80}}, false, "rows"},
      {"pty_resize", {{"id", -1}, {"rows", 1}, {"cols", 1}}, false, "id"},
      {"pty_resize", {{"id", "1"}, {"rows", 1}, {"cols", 1}}, false, "id"},
      {"pty_resize", {{"id", 4294967296u}, {"rows", 1}, {"cols", 1}}, false, "id"},
      {"pty_resize", {{"id", 1.5}, {"rows", 1}, {"cols", 1}}, false, "id"},
      {"pty_resize", {{"id", 1.0}, {"rows", 1}, {"cols", 1}}, false, "id"},
      {"pty_resize", {{"id", nullptr}, {"rows", 1}, {"cols", 1}}, false, "id"},
      {"pty_resize", {{"rows", 1}, {"cols", 1}}, false, "id"},
      // Two wrong arguments: the first in the body's order is named.
      {"pty_resize", {{"id", 1}, {"rows", -2}, {"cols", "x"}}, false, "rows"},
      {"pty_spawn", {{"rows", 24}}, true, R"({"cwd":null,"persistent":null,"rows":24,"window":"main"})"},
      {"pty_spawn", {{"rows", 24}, {"cwd", nullptr}, {"persistent", nullptr}, {"other", 1}}, true,
       R"({"cwd":null,"persistent":null,"rows":24,"window":"main"})"},
      {"pty_spawn", {{"rows", 24}, {"cwd", "/tmp"}, {"persistent", true}}, true,
       R"({"cwd":"/tmp","persistent":true,"rows":24,"window":"main"})"},
      {"pty_spawn", {{"cwd", "/tmp"}}, false, "rows"},
      {"pty_spawn", {{"rows", 24}, {"persistent", "yes"}}, false, "persistent"},
      {"values", {{"req", 18446744073709551615ull}, {"look", nullptr}}, true,
       R"({"extra":"none","look":null,"req":18446744073709551615})"},
      {"values", {{"req", 1}}, false, "look"},
      {"values", {{"req", 1}, {"look", {1, 2}}, {"extra", {{"a", 1}}}}, true,
       R"({"extra":{"a":1},"look":[1,2],"req":1})"},
      {"lists", {{"keep", {"a", "b"}}, {"accels", {{"x", "Ctrl+X"}}}, {"height", 12.5}}, true,
       R"({"accels":{"x":"Ctrl+X"},"height":12.5,"keep":["a","b"]})"},
      {"lists", {{"keep", {"a", 2}}, {"accels", Json::object()}, {"height", 1}}, false, "keep"},
      {"lists", {{"keep", Json::array()}, {"accels", {{"x", 1}}}, {"height", 1}}, false, "accels"},
      {"lists", {{"keep", Json::array()}, {"accels", Json::object()}, {"height", "1"}}, false, "height"},
  };
  for (const auto& c : cases) {
    auto answer = call(c.command, c.args);
    // Stops the test here, since the lines below dereference the optional.
    ASSERT_TRUE(answer) << c.command;
    EXPECT_EQ(answer->ok, c.ok) << c.command << " " << c.args.dump() << " -> " << answer->value.dump();
    if (c.ok) {
      EXPECT_EQ(answer->value.dump(), c.named);
    } else {
      const std::string message = answer->value.get<std::string>();
      // The colon after the key makes the match cover the whole key name, not just its beginning.
      EXPECT_NE(message.find(std::string("argument ") + c.named + ":"), std::string::npos) << message;
      EXPECT_NE(message.find(c.command), std::string::npos) << message;
    }
  }
}

TEST_F(DispatcherTest, UnknownNamesAreNotHandled) {
  // Lookup is exact: a name cut short, another letter case and an empty name all leave the command
  // unhandled.
  for (const char* name : {"pty_resiz", "PTY_RESIZE", "Pty_resize", ""}) EXPECT_FALSE(call(name, Json::object()));
}

TEST_F(DispatcherTest, BodyFailuresAndAsyncCommandsAnswerOnce) {
  auto failed = call("fails", Json::object());
  ASSERT_TRUE(failed);
  EXPECT_FALSE(failed->ok);
  EXPECT_EQ(failed->value, "失敗しました: boom");

  auto echoed = call("slow_echo", {{"id", 7}});
  ASSERT_TRUE(echoed && echoed->ok);
  EXPECT_EQ(echoed->value, 7);

  // -7 does not fit the unsigned id. The command is still handled, so the refusal arrives as an
  // answer and not as a missing one.
  auto refused = call("slow_echo", {{"id", -7}});
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->ok);
}

TEST_F(DispatcherTest, DeferredCommandsAnswerWhenTheirWorkEndsWithoutHoldingAWorker) {
  // Every worker of a one-worker runtime is free again as soon as the deferred body returns.
  host::Runtime one_worker{1};
  Dispatcher deferred{state, one_worker};
  // Carries the responder out of the body to the test thread, which can then answer at a moment it
  // chooses.
  std::promise<host::Responder> started;
  deferred.add_deferred<std::string>("later", {"text"},
                                     [&](CallContext&, const host::Responder& responder, std::string text) {
                                       EXPECT_EQ(text, "hi");
                                       started.set_value(responder);
                                     });
  deferred.add_async<>("now", {}, [](CallContext&) -> CommandResult { return Json("now"); });
  // Returns the future without waiting, unlike the fixture's call(), because "later" stays
  // unanswered until the test resolves it.
  auto answer = [&](const std::string& name, Json args) {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto future = promise->get_future();
    host::Invoke inv{name, std::move(args), "main",
                     host::Responder([promise](bool ok, Json v) { promise->set_value({ok, std::move(v)}); })};
    EXPECT_TRUE(deferred.dispatch(inv, windows));
    return future;
  };

  auto pending = answer("later", {{"text", "hi"}});
  // Blocks until the deferred body has run, so the checks below start from a known point.
  const host::Responder responder = started.get_future().get();
  // This needs the only worker; if "later" still held it, get() would never return.
  EXPECT_EQ(answer("now", Json::object()).get().value, "now");
  // A zero wait only polls: the body has returned, yet its command must still be unanswered.
  EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  responder.resolve("done");
  EXPECT_EQ(pending.get().value, "done");

  // The body must not run again here, as its started.set_value would throw on the second call.
  const auto refused = answer("later", {{"text", 5}}).get();
  EXPECT_FALSE(refused.ok) << "a bad argument is refused before the body runs";
}

TEST(ManagedState, KeepsOneObjectPerTypeInRegistrationOrder) {
  struct A {
    int v = 1;
  };
  struct B {};
  ManagedState state;
  EXPECT_TRUE(state.manage("A", std::make_shared<A>()));
  EXPECT_TRUE(state.manage("B", std::make_shared<B>()));
  // The object with v = 5 is dropped along with its name, so the lookup still gives 1 and order()
  // has two entries.
  EXPECT_FALSE(state.manage("A again", std::make_shared<A>(A{5})));
  EXPECT_EQ(state.get<A>().v, 1);
  EXPECT_EQ(state.order(), (std::vector<std::string>{"A", "B"}));
  // The statement runs in a child process, so the abort does not end the test run; the text is
  // matched against its stderr.
  EXPECT_DEATH((void)state.get<int>(), "used before it was registered");
}

}  // namespace
}  // namespace ormavel::core

/*
 * Drives the helper commands through a real dispatcher and compares both the answers and what the
 * fake platform recorded. The fixture keeps plain pointers to the fakes while helpers owns them,
 * so a test can prepare or inspect them around a call. SetUp binds the main thread before it
 * registers the commands, and the input switch shows only once the main loop has been drained.
 */
#include "shell/shell_helper_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/testing/command_call.h"
#include "host/main_thread.h"
#include "host/testing/fake_window_host.h"
#include "host/testing/main_loop.h"
#include "platform/testing/fake_platform.h"
#include "base/testing/temp_dir.h"

namespace ormavel::shell {
namespace {

using core::Json;
using namespace platform::testing;
using base::testing::TempDir;
using core::testing::Answer;

class ShellHelperCommandsTest : public ::testing::Test {
 protected:
  FakeOpener* opener = new FakeOpener;
  FakeInputSource* input = new FakeInputSource;
  FakeFontCatalog* fonts = new FakeFontCatalog;
  // Takes ownership of the three fakes, so it is declared after them; standing before dispatcher,
  // it is also destroyed after it.
  HelperPlatform helpers{std::unique_ptr<platform::Opener>(opener), std::unique_ptr<platform::InputSource>(input),
                         std::unique_ptr<platform::FontCatalog>(fonts)};
  core::ManagedState state;
  host::Runtime runtime{2};
  core::Dispatcher dispatcher{state, runtime};
  host::testing::FakeWindowHost windows;

  void SetUp() override {
    host::bind_main_thread();
    register_shell_helper_commands(dispatcher, helpers, runtime);
  }

  Answer call(const std::string& name, Json args) {
    return core::testing::call_command(dispatcher, windows, "main", name, std::move(args));
  }
};

TEST_F(ShellHelperCommandsTest, AnswerAsThePageExpects) {
  ::setenv("HOME", "/", 1);
  const Answer checked = call("dir_check", {{"path", " ~ "}});
  EXPECT_TRUE(checked.ok);
  EXPECT_EQ(checked.value, "ok");

  EXPECT_EQ(call("open_external", {{"target", "~/x"}}).value, nullptr);
  // The home folder replaces the tilde as plain text: "/" followed by "/x" gives "//x", and the
  // double slash is kept.
  EXPECT_EQ(opener->opened, std::vector<std::string>{"//x"});
  const Answer empty = call("open_external", {{"target", "  "}});
  EXPECT_FALSE(empty.ok);
  EXPECT_EQ(empty.value, "対象が空です");
  EXPECT_FALSE(call("open_external", Json::object()).ok);

  EXPECT_EQ(call("select_ascii_input", Json::object()).value, nullptr);
  host::testing::drain_main_loop();  // the switch happens on the main loop
  EXPECT_EQ(input->switches, 1);

  fonts->names = {"Mono B", "Mono A", "Mono B"};
  // Duplicates are dropped and the names sorted: B, A, B comes back as A, B.
  EXPECT_EQ(call("list_monospace_fonts", Json::object()).value, Json({"Mono A", "Mono B"}));

  TempDir state;
  ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
  EXPECT_EQ(call("ime_debug_log", {{"line", "x"}}).value, nullptr);
  EXPECT_TRUE(std::filesystem::exists(state / "com.ormavel.mac" / "Ormavel-ime.log"));
}

}  // namespace
}  // namespace ormavel::shell

/*
 * Checks with a fake opener which text reaches the system's handler and which message comes back
 * on failure.
 */
#include "shell/open_external.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/testing/fake_platform.h"

namespace ormavel::shell {
namespace {

using platform::testing::FakeOpener;

TEST(OpenExternal, TrimsExpandsAndHandsTheTargetOver) {
  ::setenv("HOME", "/home/u", 1);
  const std::pair<std::string, std::string> cases[] = {
      {" ~/Downloads ", "/home/u/Downloads"},
      {"~other/Downloads", "~other/Downloads"},
      {"https://example.com/a b", "https://example.com/a b"},
      {"-rf", "-rf"},  // the opener makes sure this is opened, never read as an option
  };
  // A fresh opener for each case, so its record holds that one target. Inner spaces, another
  // user's tilde and a leading dash must all arrive unchanged.
  for (const auto& [target, opened] : cases) {
    FakeOpener opener;
    EXPECT_EQ(open_external(target, opener), std::nullopt);
    EXPECT_EQ(opener.opened, std::vector<std::string>{opened}) << target;
  }
}

TEST(OpenExternal, ReportsAnEmptyTargetAndAFailedStart) {
  FakeOpener opener;
  EXPECT_EQ(open_external(" \t", opener), "対象が空です");
  // An empty target is refused before the opener is called.
  EXPECT_TRUE(opener.opened.empty());
  opener.failure = "No application is registered as handling this file";
  EXPECT_EQ(open_external("/x", opener), "open失敗: No application is registered as handling this file");
}

}  // namespace
}  // namespace ormavel::shell

/*
 * Checks how the zsh folder, the working folder and the daemon's variables follow from the process
 * environment. Each test first sets the variables it depends on through ScopedEnv, then calls the
 * function and compares plain values. The working-folder test also builds a small tree on disk,
 * because the function asks the file system what exists.
 */
#include "pty/spawn_env.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "pty/scoped_env_for_test.h"

namespace ormavel::pty::spawn {
namespace {

using testing::ScopedEnv;
using Value = std::optional<std::string>;

TEST(OriginalZdotdir, SkipsEveryValueThatIsTheIntegrationFolderItself) {
  const std::string integration = "/tmp/ormavel-zsh";
  struct Case {
    Value orig, zdotdir, home;
    std::string expected;
  };
  // The rows cover the order of choice: the saved folder, then ZDOTDIR, then HOME. In the fourth,
  // an empty saved value is passed over like an unset one and ZDOTDIR is the integration folder,
  // which leaves HOME.
  const Case cases[] = {
      {"/u/dots", "/tmp/ormavel-zsh", "/home/u", "/u/dots"},
      {std::nullopt, "/u/z", "/home/u", "/u/z"},
      {"/tmp//ormavel-zsh/", "/u/z", "/home/u", "/u/z"},  // the same folder written differently
      {"", "/tmp/ormavel-zsh", "/home/u", "/home/u"},
      {std::nullopt, std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    // All three variables are set or cleared for each row, so nothing from the previous row or the
    // surrounding shell decides the result.
    ScopedEnv env;
    env.set("ORMAVEL_ORIG_ZDOTDIR", c.orig);
    env.set("ZDOTDIR", c.zdotdir);
    env.set("HOME", c.home);
    EXPECT_EQ(original_zdotdir(integration), c.expected) << c.orig.value_or("-") << " " << c.zdotdir.value_or("-");
  }
}

TEST(ResolveWorkingFolder, TakesAnExistingFolderElseHomeElseNothing) {
  // The process id keeps test processes that run at the same time out of each other's folders.
  const auto root = std::filesystem::temp_directory_path() / ("pty-cwd-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "src");
  std::ofstream(root / "file") << "x";
  ScopedEnv env;
  env.set("HOME", root.string());
  // The blanks and the tab must go before the tilde is expanded; HOME is root here, so the result
  // is root/src.
  EXPECT_EQ(resolve_working_folder("  ~/src \t"), root.string() + "/src");
  EXPECT_EQ(resolve_working_folder("~"), root.string());
  // The path exists but is a regular file, so existence alone is not enough and HOME is taken.
  EXPECT_EQ(resolve_working_folder((root / "file").string()), root.string());
  EXPECT_EQ(resolve_working_folder("/no/such/folder"), root.string());
  EXPECT_EQ(resolve_working_folder("   "), root.string());
  EXPECT_EQ(resolve_working_folder(std::nullopt), root.string());
  env.set("HOME", std::nullopt);
  // Without HOME there is no fallback left, so the answer is none; the absolute path on the next
  // line needs no HOME and still works.
  EXPECT_EQ(resolve_working_folder("~/src"), std::nullopt);
  EXPECT_EQ(resolve_working_folder(root.string()), root.string());
  std::filesystem::remove_all(root);
}

TEST(DaemonEnvironment, CarriesThisProcessesEnvironmentWithTheTerminalVariablesWinning) {
  ScopedEnv env;
  env.set("SHELL", "/bin/fixed-by-user");
  env.set("TERM", "dumb");
  env.set("CLAUDECODE", "1");
  // The byte 0xff cannot occur in valid UTF-8, so this entry has to be left out of the pairs.
  env.set("ORMAVEL_NOT_TEXT", "\xff");
  const auto pairs = daemon_environment("w0t1p1:KEY", {"/tmp/ormavel-zsh", "/tmp/ormavel-bash/bashrc"});
  // Scans the whole list instead of stopping at the first match, so a variable present twice fails
  // the test. An absent one gives nullopt, which lets the last checks assert absence.
  const auto value_of = [&](std::string_view name) -> Value {
    Value found;
    for (const auto& [n, v] : pairs) {
      EXPECT_FALSE(found && n == name) << name << " twice";
      if (n == name) found = v;
    }
    return found;
  };
  EXPECT_EQ(value_of("SHELL"), "/bin/fixed-by-user");
  EXPECT_EQ(value_of("TERM"), "xterm-256color");
  EXPECT_EQ(value_of("COLORTERM"), "truecolor");
  EXPECT_EQ(value_of("TERM_SESSION_ID"), "w0t1p1:KEY");
  EXPECT_EQ(value_of("ITERM_SESSION_ID"), "w0t1p1:KEY");
  EXPECT_EQ(value_of("ZDOTDIR"), "/tmp/ormavel-zsh");
  // The name is spelled out rather than taken from kBashStartupVariable, so a change to the
  // constant shows up here.
  EXPECT_EQ(value_of("ORMAVEL_BASH_RCFILE"), "/tmp/ormavel-bash/bashrc");
  EXPECT_EQ(value_of("CLAUDECODE"), std::nullopt);        // describes the terminal this process runs in
  EXPECT_EQ(value_of("ORMAVEL_NOT_TEXT"), std::nullopt);  // cannot travel as JSON text
}

}  // namespace
}  // namespace ormavel::pty::spawn

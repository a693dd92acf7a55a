/*
 * Checks that the start-up file changes the arguments of bash alone, and that a shell is
 * recognised by its file name, whatever folder it is in.
 */
#include "pty-core/login_shell.h"

#include <gtest/gtest.h>

namespace ormavel::pty {
namespace {

using Argv = std::vector<std::string>;

TEST(LoginShell, OnlyBashWithItsStartupFileLeavesTheLoginFlag) {
  const std::vector<std::string> with_file{"HOME=/h", "ORMAVEL_BASH_RCFILE=/run/ormavel/ormavel-bash/bashrc"};
  const struct {
    std::string program;
    std::vector<std::string> environment;
    Argv argv;
  } cases[] = {
      {"/usr/bin/bash", with_file, {"/usr/bin/bash", "--rcfile", "/run/ormavel/ormavel-bash/bashrc", "-i"}},
      {"bash", with_file, {"bash", "--rcfile", "/run/ormavel/ormavel-bash/bashrc", "-i"}},
      {"/usr/bin/bash", {"HOME=/h"}, {"/usr/bin/bash", "-l"}},
      {"/usr/bin/bash", {"ORMAVEL_BASH_RCFILE="}, {"/usr/bin/bash", "-l"}},
      {"/usr/bin/zsh", with_file, {"/usr/bin/zsh", "-l"}},
      {"/bin/sh", with_file, {"/bin/sh", "-l"}},
      {"/opt/bashful", with_file, {"/opt/bashful", "-l"}},
  };
  // The whole file name must match, so "/opt/bashful" is treated as another shell. An empty
  // start-up variable counts as none, and other shells keep "-l" even when the variable is set.
  for (const auto& c : cases) EXPECT_EQ(login_shell_argv(c.program, c.environment), c.argv) << c.program;
}

TEST(LoginShell, KnowsTheShellByItsFileName) {
  EXPECT_EQ(shell_kind("/usr/bin/zsh"), ShellKind::zsh);
  EXPECT_EQ(shell_kind("/bin/bash"), ShellKind::bash);
  EXPECT_EQ(shell_kind("/usr/bin/fish"), ShellKind::other);
  // "zsh" in a folder name does not count; only the part behind the last slash does.
  EXPECT_EQ(shell_kind("/home/u/zsh-config/sh"), ShellKind::other);
  EXPECT_EQ(shell_name("/usr/local/bin/fish"), "fish");
  EXPECT_EQ(shell_name("dash"), "dash");
  EXPECT_EQ(shell_name(""), "");
}

}  // namespace
}  // namespace ormavel::pty

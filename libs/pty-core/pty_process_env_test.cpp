/*
 * Checks the inherited list against variables set in the test's own process, and the editing of
 * entries against a hand-made list.
 */
#include "pty-core/pty_process_env.h"

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

namespace ormavel::pty {
namespace {

TEST(InheritedEnvironment, DropsTheTerminalAndAgentVariablesOnly) {
  // The last argument overwrites, so a value already present also becomes x and the search below
  // cannot miss it.
  for (std::string_view name : kDroppedInheritedVariables) ::setenv(std::string(name).c_str(), "x", 1);
  ::setenv("ORMAVEL_KEPT", "yes", 1);
  const auto environment = inherited_environment();
  for (std::string_view name : kDroppedInheritedVariables) {
    EXPECT_EQ(std::count(environment.begin(), environment.end(), std::string(name) + "=x"), 0) << name;
  }
  EXPECT_EQ(std::count(environment.begin(), environment.end(), "ORMAVEL_KEPT=yes"), 1);
}

TEST(SetVariable, ReplacesInPlaceOrAppends) {
  std::vector<std::string> environment{"TERM=dumb", "TERMINFO=/x", "A=1"};
  set_variable(environment, "TERM", "xterm-256color");
  set_variable(environment, "TERM", "vt100");
  // Only the first '=' ends the name, so a value may hold more of them.
  set_variable(environment, "B", "a=b");
  EXPECT_EQ(environment, (std::vector<std::string>{"TERM=vt100", "TERMINFO=/x", "A=1", "B=a=b"}));
}

}  // namespace
}  // namespace ormavel::pty

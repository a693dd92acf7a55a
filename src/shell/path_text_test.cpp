/*
 * Runs expand_tilde over pairs of HOME and text, setting or unsetting the variable before each
 * case.
 */
#include "shell/path_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace ormavel::shell {
namespace {

TEST(ExpandTilde, OnlyALoneTildeOrTildeSlashMeansHome) {
  struct Case {
    std::optional<std::string> home;  // none: HOME unset
    std::string text;
    std::string expanded;
  };
  // An empty HOME still counts as set, so "~/x" becomes "/x"; an unset one, or one with the
  // invalid UTF-8 byte 0xff, leaves the text alone.
  const Case cases[] = {
      {"/home/u", "~", "/home/u"},
      {"/home/u", "~/Downloads", "/home/u/Downloads"},
      {"/home/u", "~/", "/home/u/"},
      {"/home/u", "~other/x", "~other/x"},
      {"/home/u", "a/~/b", "a/~/b"},
      {"/home/u", "~~", "~~"},
      {"/home/u", "", ""},
      {"", "~/x", "/x"},
      {std::nullopt, "~/x", "~/x"},
      {"/home/\xff", "~/x", "~/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("HOME=" + c.home.value_or("(unset)") + " text=" + c.text);
    if (c.home) ::setenv("HOME", c.home->c_str(), 1);
    else ::unsetenv("HOME");
    EXPECT_EQ(expand_tilde(c.text), c.expanded);
  }
}

}  // namespace
}  // namespace ormavel::shell

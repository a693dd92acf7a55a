/*
 * Checks the key taken from ids with no, one and several colons, and the form of generated ids.
 */
#include "pty/terminal_session_id.h"

#include <regex>

#include <gtest/gtest.h>

namespace ormavel::pty {
namespace {

TEST(SessionKey, IsTheTextBetweenTheFirstAndSecondColon) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"w0t3p7:8C1E-AB", "8C1E-AB"}, {"w1t2p3:", ""}, {"abc", "abc"}, {"a:b:c", "b"}, {":x", "x"}, {"", ""},
  };
  for (const auto& [id, key] : cases) EXPECT_EQ(session_key(id), key) << id;
}

TEST(DefaultTermSessionId, IsAFreshUpperCaseVersion4Uuid) {
  // The third group must open with 4 and the fourth with 8, 9, A or B, as the generator fixes
  // those bits.
  const std::regex form("w0t0p0:[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  const std::string first = default_term_session_id();
  EXPECT_TRUE(std::regex_match(first, form)) << first;
  EXPECT_NE(first, default_term_session_id());
}

}  // namespace
}  // namespace ormavel::pty

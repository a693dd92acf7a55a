/*
 * Tests the token, the admission check, the page address and the restart address, using one fixed
 * token, port and origin. The admission cases start from an accepted request and mostly vary one
 * part at a time, so a failure points at the rule that changed.
 */
#include "host/browser_host_access.h"

#include <gtest/gtest.h>

#include <vector>

using ormavel::host::admit_bridge;
using ormavel::host::BridgeAdmission;
using ormavel::host::new_bridge_token;
using ormavel::host::page_url;

namespace {
const std::string kToken(64, 'a');
constexpr std::uint16_t kPort = 4711;
constexpr const char* kOrigin = "http://127.0.0.1:4711";
}  // namespace

// Two calls must differ, which a constant or a zeroed buffer would fail.
TEST(BridgeAccess, TokensAreLongHexAndFresh) {
  const auto a = new_bridge_token();
  const auto b = new_bridge_token();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

TEST(BridgeAccess, AdmitsOnlyTheRightPathTokenAndOrigin) {
  using V = BridgeAdmission::Verdict;
  struct Case {
    std::string target;
    std::string origin;
    V verdict;
    std::string label;
  };
  // The token cases cover a missing value, an empty one, 63 and 65 characters, and a wrong token
  // of the right length. The origin must match as a whole string, so "localhost" and a trailing
  // slash are both refused. An empty window counts as "main", and "a%20b" must arrive decoded.
  const Case cases[] = {
      {"/bridge?token=" + kToken, kOrigin, V::admitted, "main"},
      {"/bridge?token=" + kToken + "&window=w2", kOrigin, V::admitted, "w2"},
      {"/bridge?window=&token=" + kToken, kOrigin, V::admitted, "main"},
      {"/bridge?token=" + kToken + "&window=a%20b", kOrigin, V::admitted, "a b"},
      {"/bridge", kOrigin, V::forbidden, ""},
      {"/bridge?token", kOrigin, V::forbidden, ""},
      {"/bridge?token=", kOrigin, V::forbidden, ""},
      {"/bridge?token=" + kToken.substr(1), kOrigin, V::forbidden, ""},
      {"/bridge?token=" + kToken + "a", kOrigin, V::forbidden, ""},
      {"/bridge?token=" + std::string(64, 'b'), kOrigin, V::forbidden, ""},
      {"/bridge?token=" + kToken, "", V::forbidden, ""},
      {"/bridge?token=" + kToken, "http://127.0.0.1:4712", V::forbidden, ""},
      {"/bridge?token=" + kToken, "http://localhost:4711", V::forbidden, ""},
      {"/bridge?token=" + kToken, "http://127.0.0.1:4711/", V::forbidden, ""},
      {"/bridge?token=" + kToken, "null", V::forbidden, ""},
      {"/bridge/?token=" + kToken, kOrigin, V::not_found, ""},
      {"/other?token=" + kToken, kOrigin, V::not_found, ""},
      {"not a target", kOrigin, V::not_found, ""},
  };
  for (const auto& c : cases) {
    const auto admission = admit_bridge(c.target, c.origin, kToken, kPort);
    EXPECT_EQ(admission.verdict, c.verdict) << c.target << " from " << c.origin;
    EXPECT_EQ(admission.label, c.label) << c.target;
  }
}

TEST(BridgeAccess, NoTokenIsEverAdmittedWhenTheRunHasNone) {
  // Both sides are empty here and would compare equal without the check for an empty expected
  // token.
  EXPECT_EQ(admit_bridge("/bridge?token=", kOrigin, "", kPort).verdict, BridgeAdmission::Verdict::forbidden);
}

TEST(BridgeAccess, PageUrlCarriesTokenAndEncodedLabel) {
  EXPECT_EQ(page_url(kPort, "abc", "main"), "http://127.0.0.1:4711/?token=abc");
  EXPECT_EQ(page_url(kPort, "abc", "w2"), "http://127.0.0.1:4711/?token=abc&window=w2");
  // Without encoding, the "&" would end the label and start another parameter.
  EXPECT_EQ(page_url(kPort, "abc", "a&b c"), "http://127.0.0.1:4711/?token=abc&window=a%26b%20c");
}

TEST(BridgeAccess, ARestartKeepsItsAddressOnlyWhenItIsWellFormed) {
  using ormavel::host::format_restart_address;
  using ormavel::host::parse_restart_address;
  // The round trip ties the two functions to the same text format.
  const auto kept = parse_restart_address(format_restart_address({kPort, kToken}));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->port, kPort);
  EXPECT_EQ(kept->token, kToken);
  // "65536" has five digits and fails only on range, while "123456" fails on length. With two
  // blanks, the second becomes the first of 65 token characters. Uppercase hex is refused because
  // tokens are written in lowercase.
  for (const std::string& bad : std::vector<std::string>{"", "4711", "4711 ", " " + kToken, "0 " + kToken, "65536 " + kToken,
                                 "123456 " + kToken, "47a1 " + kToken, "4711  " + kToken, "4711 " + kToken + "0",
                                 "4711 " + std::string(64, 'A'), "-1 " + kToken})
    EXPECT_FALSE(parse_restart_address(bad)) << bad;
}

/*
 * Runs one table of request targets through check_token, covering placement, repeats, letter case,
 * encoding and missing pieces, then pins the size of the refusal body.
 */
#include "remote/lan_token.h"

#include <gtest/gtest.h>

namespace ormavel::remote {
namespace {

TEST(CheckToken, AcceptsOnlyAnExactTokenPartOfTheQuery) {
  const std::string token = "Ab3dEf6hIj9lMn2pQr5tUv8xYz1bCd4f";
  const struct {
    std::string target;
    bool accepted;
  } cases[] = {
      {"/?token=" + token, true},
      {"/any/path/at/all?token=" + token, true},
      {"/?a=1&b&token=" + token + "&c=2", true},
      {"/?token=wrong&token=" + token, true},
      {"/?token=" + token + "x", false},
      {"/?token=" + token.substr(1), false},
      {"/?Token=" + token, false},
      {"/?token=%41" + token.substr(1), false},  // no percent-decoding
      {"/?token= " + token, false},             // no trimming
      {"/?token", false},
      {"/?" + token, false},
      {"/", false},
      {"/token=" + token, false},
      {"/?token=", false},
  };
  for (const auto& c : cases) EXPECT_EQ(check_token(token, c.target), c.accepted) << c.target;
  // size() counts bytes, not characters: nine characters of three UTF-8 bytes each give 27.
  EXPECT_EQ(kRefusedBody.size(), 27u);
}

}  // namespace
}  // namespace ormavel::remote

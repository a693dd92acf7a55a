/*
 * Runs refuse_unless_private over a table of addresses, each paired with whether it should be
 * allowed, and prints the address whose answer was wrong.
 */
#include "net/address_rules.h"

#include <gtest/gtest.h>

namespace ormavel::net {
namespace {

TEST(AddressRules, HttpsAnywhereAndPlainHttpOnlyToThisMachine) {
  const std::pair<const char*, bool> cases[] = {
      {"https://ai.example.com/v1/chat", true}, {"http://127.0.0.1:8080/v1/chat", true},
      {"http://127.8.9.10/x", true},            {"http://localhost:9/x", true},
      {"http://[::1]:9/x", true},               {"http://ai.example.com/v1/chat", false},
      {"http://10.0.0.1/x", false},             {"http://128.0.0.1/x", false},
      {"http://localhost.example.com/x", false}, {"ftp://127.0.0.1/x", false},
      {"file:///etc/passwd", false},            {"not a url", false},
      {"", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(!refuse_unless_private(url), allowed) << url;
}

}  // namespace
}  // namespace ormavel::net

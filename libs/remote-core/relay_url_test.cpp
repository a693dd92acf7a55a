/*
 * Sets and clears the real environment variable around calls to the lookup, which works because
 * the lookup caches nothing.
 */
#include "remote-core/relay_url.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "remote-core/remote_settings.h"

namespace ormavel_remote_core {
namespace {

class RelayUrl : public testing::Test {
 protected:
  // Clears the variable after each test, so a value does not leak into a later test in the same
  // process.
  void TearDown() override { unsetenv(settings::relay_url_variable); }
  // The final 1 makes setenv replace an existing value; with 0 the loops would keep testing the
  // first one.
  static void set(const char* value) { setenv(settings::relay_url_variable, value, 1); }
};

TEST_F(RelayUrl, BuiltInEndpointWhenUnsetBlankOrNotUtf8) {
  const std::string built_in(settings::default_relay_url);
  EXPECT_TRUE(built_in.starts_with("wss://"));
  unsetenv(settings::relay_url_variable);
  EXPECT_EQ(relay_url(), built_in);
  // "\xe3\x80\x80" is the ideographic space U+3000, so blank means more than ASCII white space.
  for (const char* value : {"", "   ", " \t\n", "\xe3\x80\x80", "wss://r\xff"}) {
    set(value);
    EXPECT_EQ(relay_url(), built_in) << testing::PrintToString(value);
  }
}

TEST_F(RelayUrl, VariableValueIsTakenUnchangedAndReadOnEveryCall) {
  set("ws://127.0.0.1:8787/ ");
  EXPECT_EQ(relay_url(), "ws://127.0.0.1:8787/ ");
  set("wss://relay.example");
  EXPECT_EQ(relay_url(), "wss://relay.example");
}

}  // namespace
}  // namespace ormavel_remote_core

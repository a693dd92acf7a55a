/*
 * Compares the connection URL and the outgoing frames with exact strings, so spacing and member
 * order count too.
 */
#include "remote-core/relay.h"

#include <gtest/gtest.h>

namespace ormavel_remote_core::relay {
namespace {

TEST(HostUrl, DropsEveryTrailingSlashOfTheBaseAndNothingElse) {
  for (const auto base : {"wss://relay.example", "wss://relay.example/", "wss://relay.example///"}) {
    EXPECT_EQ(host_url(base, "abcdefghijklmnopqrstuvwxyz", "K3y"),
              "wss://relay.example/v1/room/abcdefghijklmnopqrstuvwxyz/host?key=K3y");
  }
  // The final space shields the slash before it: trimming looks only at the last character and
  // stops there.
  EXPECT_EQ(host_url(" wss://r/x/ ", "r", "k"), " wss://r/x/ /v1/room/r/host?key=k");
  EXPECT_EQ(host_url("/", "r", "k"), "/v1/room/r/host?key=k");
}

TEST(HostOutbound, WritesCompactClientThenData) {
  EXPECT_EQ(host_outbound(0, ""), R"({"c":0,"d":""})");
  EXPECT_EQ(host_outbound(3, "AAEC+/=="), R"({"c":3,"d":"AAEC+/=="})");
  // The largest 64-bit client number must be written in full, not rounded through a double.
  EXPECT_EQ(host_outbound(18446744073709551615u, "x"), R"({"c":18446744073709551615,"d":"x"})");
}

}  // namespace
}  // namespace ormavel_remote_core::relay

/*
 * Pins the escaper byte by byte and the link text as a whole, so a change in item order, pairing
 * or escaping shows up as a different string.
 */
#include "remote-core/pairing.h"

#include <gtest/gtest.h>

namespace ormavel_remote_core::pairing {
namespace {

TEST(Enc, KeepsUnreservedBytesAndEscapesEveryOtherInUpperCaseHex) {
  EXPECT_EQ(enc("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(enc(" /:&=+%?#"), "%20%2F%3A%26%3D%2B%25%3F%23");
  EXPECT_EQ(enc("wss://relay.example/"), "wss%3A%2F%2Frelay.example%2F");
  // Each of the three characters before the space is three UTF-8 bytes and so becomes three
  // escapes; the space becomes %20, never "+".
  EXPECT_EQ(enc("\xe5\xa4\xaa\xe9\x83\x8e\xe3\x81\xae Mac"), "%E5%A4%AA%E9%83%8E%E3%81%AE%20Mac");
  EXPECT_EQ(enc("\xf0\x9f\x99\x82"), "%F0%9F%99%82");
  // The explicit length keeps the leading NUL, which would otherwise end the literal at once and
  // leave nothing to escape.
  EXPECT_EQ(enc(std::string_view("\0\x7f", 2)), "%00%7F");
}

TEST(PairingLink, WritesItemsInOrderAndOnlyInTheirPairs) {
  // Aggregate order follows the struct, not the link: host, token, room, relay, name, port, fp.
  // The port therefore stands near the end here but second in the URL.
  const Pairing full{"192.168.1.20", "Tok3n", "abc234", "wss://relay.example", "My Mac", 53318, ""};
  EXPECT_EQ(full.to_url(),
            "ormavel://connect?host=192.168.1.20&port=53318&token=Tok3n&room=abc234"
            "&relay=wss%3A%2F%2Frelay.example&name=My%20Mac");

  // The first four rows each give one half of a pair, and that half must vanish without a trace.
  // An empty token still writes "token=", unlike an empty name, which drops its key too.
  const struct {
    Pairing pairing;
    std::string_view url;
  } cases[] = {
      {{"", "T", "", "", "", 53318, ""}, "ormavel://connect?token=T"},
      {{"10.0.0.2", "T", "", "", "", 0, ""}, "ormavel://connect?token=T"},
      {{"", "T", "room", "", "", 0, ""}, "ormavel://connect?token=T"},
      {{"", "T", "", "wss://r", "", 0, ""}, "ormavel://connect?token=T"},
      {{"", "", "", "", "", 0, ""}, "ormavel://connect?token="},
      {{"", "T", "", "", "n", 0, ""}, "ormavel://connect?token=T&name=n"},
      {{"fe80::1", "T", "r", "wss://r", "", 1, ""},
       "ormavel://connect?host=fe80%3A%3A1&port=1&token=T&room=r&relay=wss%3A%2F%2Fr"},
      {{"10.0.0.2", "T", "r", "wss://r", "n", 9, "ab12"},
       "ormavel://connect?host=10.0.0.2&port=9&token=T&room=r&relay=wss%3A%2F%2Fr&name=n&fp=ab12"},
      // The fingerprint belongs to the local server: without its address it is left out.
      {{"", "T", "r", "wss://r", "n", 9, "ab12"}, "ormavel://connect?token=T&room=r&relay=wss%3A%2F%2Fr&name=n"},
      {{"10.0.0.2", "T", "", "", "", 0, "ab12"}, "ormavel://connect?token=T"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.pairing.to_url(), c.url);
}

}  // namespace
}  // namespace ormavel_remote_core::pairing

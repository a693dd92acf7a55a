#include "remote-core/message_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ormavel_remote_core::crypto {
namespace {

std::string hex_of(std::span<const std::uint8_t> bytes) {
  constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (const auto byte : bytes) text += {digits[byte >> 4], digits[byte & 0x0f]};
  return text;
}

// Published for the phone app: HKDF-SHA256 with salt "ormavel-remote-v1" and info "message-seal" over
// the token's UTF-8 bytes, 32 bytes out. A failure here means paired phones can no longer talk to us.
TEST(MessageKey, PublishedTokenToKeyVectors) {
  EXPECT_EQ(message_key_salt, "ormavel-remote-v1");
  EXPECT_EQ(message_key_info, "message-seal");
  const std::pair<std::string_view, std::string_view> vectors[] = {
      {"Q7xV2mN9pL4sT8rK1wB6yH3jD5fG0cZe", "8b5bb0228a21729d893ac6fa7714f622ab2ddaac26abf91c3f885c7e635b7639"},
      {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "4d322a474c7f3bb874ea6a0e65ea2680c0edba77cbce67294d9995506fcaee0a"},
  };
  for (const auto& [token, key] : vectors) EXPECT_EQ(hex_of(derive_message_key(token).bytes()), key) << token;
}

TEST(MessageKey, WhiteSpaceAroundTheTokenDoesNotChangeTheKey) {
  const std::string token = "Q7xV2mN9pL4sT8rK1wB6yH3jD5fG0cZe";
  const std::string key = hex_of(derive_message_key(token).bytes());
  for (const std::string& variant :
       {" " + token, token + "\n", "\t" + token + " \r\n", "\xe3\x80\x80" + token + "\xc2\xa0"}) {
    EXPECT_EQ(hex_of(derive_message_key(variant).bytes()), key);
  }
  EXPECT_NE(hex_of(derive_message_key(token.substr(1)).bytes()), key);
}

// An empty or blank stored token must not bring the program down; it derives like any other.
TEST(MessageKey, EmptyAndBlankTokensStillDeriveAKey) {
  const std::string_view empty_key = "f5af0801f6deb4019afaea006c97cc585ee7e0caf23673210a27b3ee7666dd9f";
  EXPECT_EQ(hex_of(derive_message_key("").bytes()), empty_key);
  EXPECT_EQ(hex_of(derive_message_key(" \n").bytes()), empty_key);
}

}  // namespace
}  // namespace ormavel_remote_core::crypto

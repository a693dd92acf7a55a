/*
 * Tests sealing and opening from three sides: fixed vectors computed with a known nonce, round
 * trips with random nonces, and damaged inputs that must not open. The vectors call the backend
 * directly because the sealer draws its own nonce. The other tests go mainly through the sealer,
 * dropping to the cipher or to base64 where they need a payload it would not produce.
 */
#include "remote-core/sealer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "codec/base64.h"

namespace ormavel_remote_core::crypto {
namespace {

using ormavel::codec::base64_decode;
using ormavel::codec::base64_encode;

constexpr std::string_view token = "Q7xV2mN9pL4sT8rK1wB6yH3jD5fG0cZe";

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Published for the phone app: the token above, nonce 00 01 02 … 0b, and the text give exactly this
// sealed text (base64 of nonce ‖ ciphertext ‖ tag, no associated data).
struct SealedVector {
  std::string_view text;
  std::string_view sealed;
};
constexpr SealedVector published[] = {
    {"", "AAECAwQFBgcICQoL5oiXVZhpT+fo18II1Nd9gQ=="},
    {"{\"type\":\"hello\",\"name\":\"\xe4\xbd\x9c\xe6\xa5\xad\xe7\x94\xa8 Mac\"}",
     "AAECAwQFBgcICQoLvmrCKQCbvcya9VcUNql7unPt9O0Xlaig8jeMNzicThQ2YOiW83kSf8zo5v+XZzWFNtMMaVAZwA=="},
};

// Checks both directions separately: the backend with the fixed nonce must produce the published
// text, and the sealer must open that text.
TEST(Sealer, PublishedVectorsSealWithTheDerivedKeyAndOpen) {
  const MessageKey key = derive_message_key(token);
  std::array<std::uint8_t, backend::nonce_size> nonce;
  for (std::size_t i = 0; i < nonce.size(); ++i) nonce[i] = static_cast<std::uint8_t>(i);
  for (const auto& v : published) {
    // The payload starts as a copy of the nonce and then grows to make room for the ciphertext and
    // tag. The backend writes only behind the nonce, through the subspan.
    std::vector<std::uint8_t> payload(nonce.begin(), nonce.end());
    payload.resize(nonce.size() + v.text.size() + backend::tag_size);
    ASSERT_TRUE(backend::chacha20_poly1305_seal(key.bytes(), nonce, {}, bytes_of(v.text),
                                                std::span(payload).subspan(nonce.size())));
    EXPECT_EQ(base64_encode(payload), v.sealed);
    EXPECT_EQ(Sealer::from_token(token).open(v.sealed), v.text);
  }
}

TEST(Sealer, RoundTripsWithTheFormatsLength) {
  const Sealer sealer = Sealer::from_token(token);
  // The texts cover empty input, a single byte, JSON, multi-byte characters and a text above 16
  // KiB whose length is not a round number.
  const std::string texts[] = {"", "a", "{\"type\":\"input\",\"id\":1,\"data\":\"bHMK\"}",
                               "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xf0\x9f\x99\x82",
                               std::string(16 * 1024 + 5, 'x')};
  for (const auto& text : texts) {
    const std::string sealed = sealer.seal(text);
    // 28 is the nonce plus the tag, and adding 2 before dividing rounds up to whole base64 groups.
    // One byte gives (1 + 28 + 2) / 3 = 10 groups, so 40 characters; three bytes give 11 groups,
    // so 44.
    EXPECT_EQ(sealed.size(), 4 * ((text.size() + 28 + 2) / 3)) << text.size();
    EXPECT_EQ(sealer.open(sealed), text) << text.size();
  }
  EXPECT_EQ(sealer.seal("").size(), 40u);
}

TEST(Sealer, EverySealDrawsAFreshNonce) {
  const Sealer sealer = Sealer::from_token(token);
  const std::string first = sealer.seal("same text");
  const std::string second = sealer.seal("same text");
  // Sixteen base64 characters carry exactly 12 bytes, the whole nonce and nothing of the
  // ciphertext, so this compares nonces alone.
  EXPECT_NE(first.substr(0, 16), second.substr(0, 16));
  EXPECT_EQ(sealer.open(first), "same text");
  EXPECT_EQ(sealer.open(second), "same text");
}

TEST(Sealer, TokenWhiteSpaceAndSealedTextLineEndsAreIgnored) {
  const Sealer plain = Sealer::from_token(token);
  const Sealer padded = Sealer::from_token("  " + std::string(token) + "\r\n");
  // Opening across the two sealers proves that both derived the same key, which a round trip
  // within one of them would not show.
  EXPECT_EQ(padded.open(plain.seal("from plain")), "from plain");
  EXPECT_EQ(plain.open(padded.seal("from padded")), "from padded");
  EXPECT_EQ(plain.open(" " + plain.seal("line end") + "\n"), "line end");
}

// Each row must fail to open. A lax reader would let some of them through: spare bits and bad
// padding still decode to the right bytes, a short payload has no room for a tag.
TEST(Sealer, TamperedInputsDoNotOpen) {
  const Sealer sealer = Sealer::from_token(token);
  const std::string sealed = sealer.seal("");  // 28 bytes: ends in "=="
  // The rows below cut at fixed distances from the end, so the padding lengths are confirmed
  // first.
  ASSERT_TRUE(sealed.ends_with("=="));
  const std::string one_pad = sealer.seal("x");  // 29 bytes: ends in one "="
  ASSERT_TRUE(one_pad.ends_with("=") && !one_pad.ends_with("=="));
  const auto payload = *base64_decode(sealed);
  // Sets the lowest bit of the last data character. Before "==" that character has four unused
  // bits and before "=" two, all zero in canonical base64, so its index is even and the change is
  // certain: "Q" (16) becomes "R" (17). The decoded bytes stay the same, so only a strict decoder
  // refuses it.
  const auto with_spare_bits = [](std::string text, std::size_t data_end) {
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    char& last = text[data_end - 1];
    last = alphabet[alphabet.find(last) | 1];
    return text;
  };
  // Seals again until the text holds a "+" or "/". Without one, the replacement below would change
  // nothing and the row would hold a valid sealed text.
  std::string url_safe = sealed;
  while (url_safe.find_first_of("+/") == std::string::npos) url_safe = sealer.seal("");
  for (char& c : url_safe) c = c == '+' ? '-' : c == '/' ? '_' : c;
  // Goes round the sealer to encrypt raw bytes under the right key. 0xc3 opens a two-byte sequence
  // that 0x28 cannot continue, so the payload authenticates and only the UTF-8 check can refuse
  // it.
  const auto non_utf8 = base64_encode(Cipher(derive_message_key(token)).seal(std::vector<std::uint8_t>{0xc3, 0x28}));

  // The rows fail at different stages. Cutting one quantum from 40 characters leaves 36 that
  // decode to 27 bytes, one short of the overhead, while "AA" in place of the padding decodes to
  // 30 bytes and is left to authentication.
  const std::pair<std::string_view, std::string> rows[] = {
      {"empty", ""},
      {"white space only", " \n\t"},
      {"padding removed", sealed.substr(0, sealed.size() - 2)},
      {"one padding of two removed", sealed.substr(0, sealed.size() - 1)},
      {"padding added", one_pad + "=="},
      {"padding turned into data", sealed.substr(0, sealed.size() - 2) + "AA"},
      {"spare bits set before ==", with_spare_bits(sealed, sealed.size() - 2)},
      {"spare bits set before =", with_spare_bits(one_pad, one_pad.size() - 1)},
      {"truncated by one character", sealed.substr(0, sealed.size() - 1 - 2) + "=="},
      {"truncated by one quantum", sealed.substr(0, sealed.size() - 4)},
      {"27-byte payload", base64_encode(std::span(payload).first(27))},
      {"line break inside", sealed.substr(0, 20) + "\n" + sealed.substr(20)},
      {"character outside the alphabet", "*" + sealed.substr(1)},
      {"URL-safe alphabet", url_safe},
      {"another token's key", Sealer::from_token("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA").seal("")},
      {"plaintext not UTF-8", non_utf8},
  };
  for (const auto& [what, text] : rows) EXPECT_FALSE(sealer.open(text).has_value()) << what;
}

// Every bit position class: each byte of the nonce, the ciphertext and the tag.
TEST(Sealer, FlippingAnyPayloadByteMakesOpenFail) {
  const Sealer sealer = Sealer::from_token(token);
  const auto payload = *base64_decode(sealer.seal("{\"type\":\"ping\"}"));
  // The 15-byte text gives a payload of 43 bytes: 12 of nonce, 15 of ciphertext and 16 of tag.
  for (std::size_t position = 0; position < payload.size(); ++position) {
    auto altered = payload;
    // One bit changes per byte, and its place rotates with the position: byte 9 has bit 1 flipped.
    altered[position] ^= static_cast<std::uint8_t>(1u << (position % 8));
    EXPECT_FALSE(sealer.open(base64_encode(altered)).has_value()) << "byte " << position;
  }
}

TEST(Sealer, OneSealerServesManyThreadsAtOnce) {
  const Sealer sealer = Sealer::from_token(token);
  // Each thread writes only its own element, so the counters need no lock. This relies on int
  // elements; std::vector<bool> packs its bits and the writes would race.
  std::vector<int> failures(4, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < failures.size(); ++t) {
    threads.emplace_back([&sealer, &failures, t] {
      for (int i = 0; i < 300; ++i) {
        // The thread number makes texts differ between threads, so a result mixed up with another
        // thread's would be noticed.
        const std::string text = std::to_string(t) + ":" + std::string(static_cast<std::size_t>(i), 'z');
        if (sealer.open(sealer.seal(text)) != text) ++failures[t];
      }
    });
  }
  // Joining comes before the counters are read, and before the sealer and vector that the threads
  // hold by reference go out of scope.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace ormavel_remote_core::crypto

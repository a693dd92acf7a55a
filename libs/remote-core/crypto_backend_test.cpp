/*
 * Holds the primitives to the published RFC vectors and to properties that vectors cannot show:
 * refused lengths, altered input and distinct random bytes. Inputs are written as hex text or as
 * counting byte runs, which two helpers expand. The cipher tests share one vector for both
 * directions, and the last test forks to compare what parent and child draw from the public random
 * block.
 */
#include "remote-core/crypto_backend.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace ormavel_remote_core::crypto::backend {
namespace {

std::vector<std::uint8_t> hex(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  // Takes two digits at a time; the bound i + 1 drops a lone last digit instead of reading past
  // the end.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
  return bytes;
}

// counting(0xf0, 10) gives f0 to f9. The cast keeps the low byte, so a longer run would go from ff
// back to 00.
std::vector<std::uint8_t> counting(std::uint8_t first, std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return bytes;
}

TEST(Hkdf, Rfc5869Sha256Vectors) {
  struct Case {
    std::vector<std::uint8_t> input_key, salt, info;
    std::string_view expected;
  };
  const Case cases[] = {
      {std::vector<std::uint8_t>(22, 0x0b), counting(0x00, 13), counting(0xf0, 10),
       "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
      {counting(0x00, 80), counting(0x60, 80), counting(0xb0, 80),
       "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e590e09da3275600c2f"
       "09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87"},
      {std::vector<std::uint8_t>(22, 0x0b),
       {},
       {},
       "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
  };
  for (const auto& c : cases) {
    // The expected text sets the output length: 84 digits ask for 42 bytes, more than one 32-byte
    // hash, so the expand step has to run twice.
    std::vector<std::uint8_t> out(c.expected.size() / 2);
    ASSERT_TRUE(hkdf_sha256(c.input_key, c.salt, c.info, out));
    EXPECT_EQ(out, hex(c.expected));
  }
}

TEST(Hkdf, RefusesMoreThan255HashLengths) {
  // 255 * 32 + 1 = 8161 bytes, the smallest length that must be refused.
  std::vector<std::uint8_t> out(255 * 32 + 1);
  EXPECT_FALSE(hkdf_sha256(std::vector<std::uint8_t>(22, 0x0b), {}, {}, out));
}

// RFC 8439 section 2.8.2.
struct Rfc8439 {
  std::vector<std::uint8_t> key = counting(0x80, 32);
  std::vector<std::uint8_t> nonce = hex("070000004041424344454647");
  std::vector<std::uint8_t> associated_data = hex("50515253c0c1c2c3c4c5c6c7");
  std::string_view plaintext =
      "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, sunscreen would be "
      "it.";
  // The last row is the 16-byte tag; the rows before it are the ciphertext.
  std::vector<std::uint8_t> sealed =
      hex("d31a8d34648e60db7b86afbc53ef7ec2a4aded51296e08fea9e2b5a736ee62d63dbea45e8ca9671282fafb69da92728b1a71de0a9e06"
          "0b2905d6a5b67ecd3b3692ddbd7f2d778b8c9803aee328091b58fab324e4fad675945585808b4831d7bc3ff4def08e4b7a9de576d265"
          "86cec64b6116"
          "1ae10b594f09e26a7e902ecbd0600691");

  // The primitives take fixed-size spans, so the length becomes part of the type here; the vector
  // must hold at least that many bytes.
  std::span<const std::uint8_t, key_size> key_span() const { return std::span(key).first<key_size>(); }
  std::span<const std::uint8_t, nonce_size> nonce_span() const { return std::span(nonce).first<nonce_size>(); }
  std::span<const std::uint8_t> plain_bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(plaintext.data()), plaintext.size()};
  }
};

TEST(ChaCha20Poly1305, Rfc8439SealVector) {
  const Rfc8439 v;
  std::vector<std::uint8_t> out(v.plaintext.size() + tag_size);
  ASSERT_TRUE(chacha20_poly1305_seal(v.key_span(), v.nonce_span(), v.associated_data, v.plain_bytes(), out));
  EXPECT_EQ(out, v.sealed);
}

TEST(ChaCha20Poly1305, Rfc8439OpenVectorAndItsAlterations) {
  const Rfc8439 v;
  std::vector<std::uint8_t> out(v.plaintext.size());
  ASSERT_TRUE(chacha20_poly1305_open(v.key_span(), v.nonce_span(), v.associated_data, v.sealed, out));
  EXPECT_EQ(std::string(out.begin(), out.end()), v.plaintext);

  // With 114 bytes of text and a 16-byte tag these are 0, 65, 114 and 129: the first ciphertext
  // byte, one in its middle, and the first and last byte of the tag.
  for (const std::size_t position :
       {std::size_t{0}, v.sealed.size() / 2, v.sealed.size() - tag_size, v.sealed.size() - 1}) {
    auto altered = v.sealed;
    // One flipped bit has to be enough for refusal.
    altered[position] ^= 0x01;
    EXPECT_FALSE(chacha20_poly1305_open(v.key_span(), v.nonce_span(), v.associated_data, altered, out)) << position;
  }
  // Associated data is not part of the sealed bytes, yet the tag covers it, so a change there must
  // fail as well.
  auto other_data = v.associated_data;
  other_data[0] ^= 0x80;
  EXPECT_FALSE(chacha20_poly1305_open(v.key_span(), v.nonce_span(), other_data, v.sealed, out));
}

TEST(RandomSource, FillsDistinctBuffers) {
  std::vector<std::uint8_t> a(32), b(32);
  fill_random(a);
  fill_random(b);
  EXPECT_NE(a, b);
  // Also rules out a buffer left at its initial zeros.
  EXPECT_NE(a, std::vector<std::uint8_t>(32));
}

TEST(RandomSource, PublicBytesDifferBetweenAForkedChildAndItsParent) {
  std::array<std::uint8_t, 12> before;
  // Without this draw the block would be empty at the fork, both sides would fill their own, and
  // the test would pass even with no fork handling.
  fill_public_random(before);  // the parent now holds a partly used block
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::array<std::uint8_t, 12> drawn;
    fill_public_random(drawn);
    // _exit leaves without running the exit handlers and stdio flushes inherited from the test
    // program. Status 0 means all 12 bytes were written.
    _exit(write(pipe_ends[1], drawn.data(), drawn.size()) == static_cast<ssize_t>(drawn.size()) ? 0 : 1);
  }
  std::array<std::uint8_t, 12> in_parent, in_child;
  fill_public_random(in_parent);
  ASSERT_EQ(read(pipe_ends[0], in_child.data(), in_child.size()), static_cast<ssize_t>(in_child.size()));
  int status = 0;
  waitpid(child, &status, 0);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  // A child still using the copied block would draw the same next 12 bytes as its parent.
  EXPECT_NE(in_parent, in_child);
  EXPECT_NE(before, in_parent);
}

}  // namespace
}  // namespace ormavel_remote_core::crypto::backend

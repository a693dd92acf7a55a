#include "logs/byte_set.h"

#include <gtest/gtest.h>

#include <string>

namespace ormavel::logs {
namespace {

TEST(ByteSet, FindsEveryByteOfTheSetAtEveryPlaceOfABlock) {
  // 40 bytes: two whole blocks of 16 and a tail, so every lane and the tail are tried.
  const struct {
    const char* name;
    ByteSet set;
  } sets[] = {
      {"controls and bytes", ByteSet("\x7F[\xC2", 0x20)},
      {"bytes only", ByteSet("TmAkg+WG")},
      {"every byte below 0x80", ByteSet({}, 0x80)},
  };
  for (const auto& [name, set] : sets) {
    for (int value = 0; value < 256; ++value) {
      const char byte = static_cast<char>(value);
      for (std::size_t at = 0; at < 40; ++at) {
        std::string text(40, '\xF0');  // a byte none of the sets holds
        text[at] = byte;
        const std::size_t expected = set.has(byte) ? at : text.size();
        ASSERT_EQ(set.find(text), expected) << name << " byte " << value << " at " << at;
        ASSERT_EQ(set.find(text, at), expected) << name << " byte " << value << " from " << at;
        ASSERT_EQ(set.find(text, at + 1), text.size()) << name << " byte " << value << " after " << at;
      }
    }
  }
}

TEST(ByteSet, HoldsWhatItWasGiven) {
  const ByteSet set("ab", 0x03);
  for (int value = 0; value < 256; ++value) {
    const bool held = value < 0x03 || value == 'a' || value == 'b';
    EXPECT_EQ(set.has(static_cast<char>(value)), held) << value;
  }
}

}  // namespace
}  // namespace ormavel::logs

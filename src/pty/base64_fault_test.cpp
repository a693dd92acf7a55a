/*
 * Pairs each refused form with its message, and asks the decoder first, because the description
 * holds only for text it refuses.
 */
#include "pty/base64_fault.h"

#include <gtest/gtest.h>

#include "codec/base64.h"

namespace ormavel::pty {
namespace {

// In "aGl=" the "l" is 37, binary 100101, with a spare bit set; "k", 36, would be canonical.
TEST(Base64Fault, NamesTheFirstFaultOfEveryRefusedForm) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"aGk", "invalid length 3 (not a multiple of 4)"},
      {"aG k", "invalid symbol 0x20 at offset 2"},
      {"aGk=aGk=", "invalid padding at offset 3"},
      {"a===", "invalid padding at offset 1"},
      {"aGl=", "invalid last symbol 0x6C at offset 2 (spare bits set)"},
      {"aB==", "invalid last symbol 0x42 at offset 1 (spare bits set)"},
  };
  for (const auto& [text, fault] : cases) {
    EXPECT_FALSE(codec::base64_decode(text)) << text;
    EXPECT_EQ(describe_base64_fault(text), fault) << text;
  }
}

}  // namespace
}  // namespace ormavel::pty

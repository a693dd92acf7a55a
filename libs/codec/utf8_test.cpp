#include "codec/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace ormavel::codec {
namespace {

TEST(TrimWhiteSpace, KeepsZeroWidthSpaceAndCutOffCharacters) {
  EXPECT_EQ(trim_white_space("\u200bx\u200b"), "\u200bx\u200b");  // zero width space is not white space
  EXPECT_EQ(trim_white_space("\xe3\x80"), "\xe3\x80");            // a cut-off character stays
}

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceOnlyAtTheEnds) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {" \t\r\n\v\f", ""},
      {"  token\n", "token"},
      {"\xe3\x80\x80token\xc2\xa0", "token"},          // ideographic space, no-break space
      {"\xe2\x80\xa8\xe2\x80\x8ax y\xc2\x85", "x y"},  // line separator, hair space, next line
      {"\xe2\x80\x8btoken", "\xe2\x80\x8btoken"},      // zero-width space is not white space
      {"token\xe3\x80", "token\xe3\x80"},              // a cut-off sequence is left alone
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(trim_white_space(text), trimmed) << text;
}

TEST(IsValidUtf8, AcceptsWellFormedAndRefusesMalformedText) {
  const std::string_view valid[] = {"",
                                    "plain ascii",
                                    "\xc3\xa9",
                                    "\xe6\x97\xa5",
                                    "\xf0\x9f\x99\x82",
                                    "\xf4\x8f\xbf\xbf",
                                    "\xed\x9f\xbf",
                                    "\xee\x80\x80"};
  for (const auto text : valid) EXPECT_TRUE(is_valid_utf8(text)) << text;
  const std::string_view invalid[] = {
      "\x80",              // stray continuation
      "\xc3",              // cut off
      "\xe6\x97",          // cut off
      "\xc3\x28",          // lead without continuation
      "\xc0\x80",          // overlong NUL
      "\xe0\x80\xaf",      // overlong "/"
      "\xf0\x80\x80\xaf",  // overlong "/"
      "\xed\xa0\x80",      // surrogate
      "\xf4\x90\x80\x80",  // past U+10FFFF
      "\xf8\x88\x80\x80\x80",
      "\xff",
  };
  for (const auto text : invalid) EXPECT_FALSE(is_valid_utf8(text)) << testing::PrintToString(text);
}

// The ASCII fast path skips whole blocks; a bad byte must be caught wherever it falls.
TEST(IsValidUtf8, FindsABadByteAtAnyOffsetOfALongText) {
  for (std::size_t offset = 0; offset < 200; ++offset) {
    std::string text(200, 'a');
    text.insert(offset, "\xe6\x97\xa5");
    EXPECT_TRUE(is_valid_utf8(text)) << offset;
    text[offset + 2] = 'x';
    EXPECT_FALSE(is_valid_utf8(text)) << offset;
  }
}

}  // namespace
}  // namespace ormavel::codec

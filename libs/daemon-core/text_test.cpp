/*
 * Checks validation and trimming on hand-written byte sequences, including the first and last code
 * points of several ranges.
 */
#include <gtest/gtest.h>

#include "daemon-core/text.h"

namespace ormavel::daemon_core {
namespace {

TEST(Utf8, AcceptsWellFormedAndRejectsEveryMalformedShape) {
  for (const char* good : {"", "ascii", "é", "日本語", "\xf0\x9f\x98\x80", "\xef\xbf\xbf", "\xf4\x8f\xbf\xbf"}) {
    EXPECT_TRUE(is_valid_utf8(good)) << good;
  }
  // In order: a lone continuation byte, a cut-off lead, a wrong second byte, two overlong slashes,
  // a surrogate, a value past U+10FFFF, a five-byte form, an impossible byte and a cut-off
  // character after text.
  for (const char* bad : {"\x80", "\xc3", "\xc3\x28", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                          "\xf8\x88\x80\x80\x80", "\xff", "a\xe6\x97"}) {
    EXPECT_FALSE(is_valid_utf8(bad)) << bad;
  }
}

TEST(TrimUnicodeSpace, RemovesEveryWhiteSpaceCharacterAtTheEndsOnly) {
  EXPECT_EQ(trim_unicode_space(" \t\n\v\f\r\u0085\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000x y\u3000 "),
            "x y");
  EXPECT_EQ(trim_unicode_space("\u200bx\u200b"), "\u200bx\u200b");  // zero width space is not white space
  EXPECT_EQ(trim_unicode_space("   "), "");
  EXPECT_EQ(trim_unicode_space("\xe3\x80"), "\xe3\x80");  // a cut-off character stays
}

}  // namespace
}  // namespace ormavel::daemon_core

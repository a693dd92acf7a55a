#include "logs/safe_name.h"

#include <gtest/gtest.h>

namespace ormavel::logs {
namespace {

using namespace std::string_literals;

std::string repeat(std::string_view piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

TEST(SafeName, MapsOutsideNamesToOneHarmlessComponent) {
  struct Case {
    std::string name;
    std::string safe;
  };
  const Case cases[] = {
      {" My Profile/2 ", "My_Profile_2"},
      {"a/b:c", "a_b_c"},
      {"a\\b", "a_b"},
      {"../x", "x"},
      {"../../etc/passwd", "etc_passwd"},
      {"a/../b", "a_.._b"},
      {"..", "terminal"},
      {"...", "terminal"},
      {"._._", "terminal"},
      {"", "terminal"},
      {"/", "terminal"},
      {".hidden", "hidden"},
      {"x.", "x"},
      {"tab\there", "tab_here"},
      {"nul\0byte"s, "nul_byte"},
      {"del\x7f", "del"},  // becomes "del_", then the trailing "_" goes
      {"c1\xc2\x85next", "c1_next"},                         // U+0085
      {"nbsp\xc2\xa0ideo\xe3\x80\x80x", "nbsp_ideo_x"},       // U+00A0, U+3000
      {"thin\xe2\x80\x89space\xe2\x80\xa8line", "thin_space_line"},  // U+2009, U+2028
      {"日本語 プロファイル", "日本語_プロファイル"},
      {"Ünïcödé", "Ünïcödé"},
      {"2026-03-07", "2026-03-07"},
  };
  for (const auto& c : cases) EXPECT_EQ(safe_name(c.name), c.safe) << testing::PrintToString(c.name);
}

TEST(SafeName, KeepsTheFirst64Characters) {
  EXPECT_EQ(safe_name(repeat("a", 70)), repeat("a", 64));
  EXPECT_EQ(safe_name(repeat("あ", 70)), repeat("あ", 64));  // characters, not bytes
  EXPECT_EQ(safe_name(repeat("😀", 65)), repeat("😀", 64));
  // Trimming comes first, so leading dots do not use up the 64.
  EXPECT_EQ(safe_name("..." + repeat("b", 64) + "c"), repeat("b", 64));
  // The cut may end on a dot; the name is still one plain component.
  EXPECT_EQ(safe_name(repeat("a", 63) + ".txt"), repeat("a", 63) + ".");
}

TEST(SafeName, ScreenKeysKeepOnlyPlainAsciiCharacters) {
  struct Case {
    std::string key;
    std::optional<std::string> kept;
  };
  const Case cases[] = {
      {"3F2504E0-4F89-11D3-9A0C-0305E82C3301", "3F2504E0-4F89-11D3-9A0C-0305E82C3301"},
      {"w1t2p3:3F2504E0-4F89", "w1t2p33F2504E0-4F89"},
      {"abc/../def", "abcdef"},
      {"a_b-c", "a_b-c"},
      {"a.b", "ab"},
      {"...", std::nullopt},
      {"日本語", std::nullopt},
      {"", std::nullopt},
      {repeat("k", 128), repeat("k", 128)},
      {repeat("k", 129), std::nullopt},
      {repeat("k", 128) + "日本", repeat("k", 128)},  // dropped characters do not count
  };
  for (const auto& c : cases) EXPECT_EQ(screen_key(c.key), c.kept) << c.key;
}

}  // namespace
}  // namespace ormavel::logs

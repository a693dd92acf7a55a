/*
 * Runs clean_text over pairs of input and expected output: edge spaces, trailing commas, lone
 * punctuation and mixed Japanese and Latin text.
 */
#include "voice/text_clean.h"

#include <gtest/gtest.h>

namespace ormavel::voice::audio {
namespace {

TEST(CleanText, Table) {
  // "OK、。" stays whole because its comma is not last.
  const std::pair<const char*, const char*> cases[] = {
      {" はい、 ", "はい"},
      {"テスト 中です", "テスト中です"},
      {"git status", "git status"},
      {"。", ""},
      {"... !", ""},
      {"OK、。", "OK、。"},
      {"あ  い", "あい"},
      {"abc  あ", "abc あ"},
      {"", ""},
      {"  \t\n", ""},
      {"run it,，、", "run it"},
      {"はい、 ,", "はい、"},  // commas go only up to the first space
      {"\u3000全角\u3000スペース\u3000", "全角\u3000スペース"},
      {"ＯＫ です", "ＯＫです"},
      {"npm run build", "npm run build"},
  };
  // The streamed input names the failing row.
  for (const auto& [in, out] : cases) EXPECT_EQ(clean_text(in), out) << in;
}

}  // namespace
}  // namespace ormavel::voice::audio

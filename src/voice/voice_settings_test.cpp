// Test builds read the model table from a file the test names: outside input, checked field by field.
#include "voice/voice_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "base/testing/temp_dir.h"

namespace ormavel::voice {
namespace {

TEST(VoiceSettings, ATestModelTableReplacesOnlyTheEntriesItGetsRight) {
  base::testing::TempDir dir;
  ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);  // the models folder is made there
  const auto table = dir / "models.json";
  // Read with the variable unset, so these are the entries that the loop's results are compared
  // with.
  const auto published = [] {
    ::unsetenv("ORMAVEL_TEST_VOICE_MODELS");
    return voice_settings().models;
  }();
  // fast_replaced is true only for the complete entry; the other rows each spoil a field, the
  // entry's shape or the whole document.
  struct Case {
    const char* name;
    std::string text;
    bool fast_replaced;
  } cases[] = {
      {"a good entry", R"({"fast": {"url": "http://127.0.0.1:1/m", "size": 9, "sha256": "ab", "minBytes": 4}})", true},
      {"a size that is text", R"({"fast": {"url": "http://127.0.0.1:1/m", "size": "9", "sha256": "ab", "minBytes": 4}})", false},
      {"a negative size", R"({"fast": {"url": "http://127.0.0.1:1/m", "size": -9, "sha256": "ab", "minBytes": 4}})", false},
      {"no address", R"({"fast": {"size": 9, "sha256": "ab", "minBytes": 4}})", false},
      {"an entry that is a list", R"({"fast": [1, 2]})", false},
      {"a list", R"([{"fast": {}}])", false},
      {"not JSON", "{fast:", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary stream closes at the end of this statement, so the text is written out before
    // voice_settings reads it; reopening truncates the previous row's text.
    std::ofstream(table) << c.text;
    ::setenv("ORMAVEL_TEST_VOICE_MODELS", table.c_str(), 1);
    const auto models = voice_settings().models;
    ASSERT_EQ(models.size(), 3u);
    // Comparing with the flag tests both directions: with size -9 the url is well formed, yet it
    // must not be taken either.
    EXPECT_EQ(models[0].url == "http://127.0.0.1:1/m", c.fast_replaced);
    EXPECT_EQ(models[0].size == 9, c.fast_replaced);
    // No row names "standard", so it must keep its published values even when "fast" is replaced.
    EXPECT_EQ(models[1].url, published[1].url);
    EXPECT_EQ(models[1].sha256, published[1].sha256);
  }
  ::unsetenv("ORMAVEL_TEST_VOICE_MODELS");
}

}  // namespace
}  // namespace ormavel::voice

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "base/testing/temp_dir.h"
#include "voice/model_files.h"
#include "voice/recognizer.h"
#include "voice/voice_state.h"

// whisper.cpp does not free the ggml context of a model it failed to load (its own fault, a few KB
// per failed load); only this test binary's leak check leaves that out.
extern "C" const char* __lsan_default_suppressions() { return "leak:ggml_init\nleak:ggml_aligned_malloc\n"; }

namespace ormavel::voice {
namespace {

namespace fs = std::filesystem;
using base::testing::TempDir;

class ModelLoading : public ::testing::Test {
 protected:
  TempDir dir;
  VoiceSettings settings;

  void SetUp() override {
    settings.models = {{"fast", "ggml-base-q5_1.bin", "https://models.invalid/", 4, 0, ""},
                       {"standard", "ggml-small-q5_1.bin", "https://models.invalid/", 4, 0, ""},
                       {"accurate", "ggml-large-v3-turbo-q5_0.bin", "https://models.invalid/", 4, 0, ""}};
    settings.models_dir = dir / "models";
    settings.model_checker = fs::path(ORMAVEL_MODEL_CHECK);
    fs::create_directories(*settings.models_dir);
  }

  /// "lmgg" and then the given bytes; pinned as the published file when asked.
  fs::path junk_model(const std::string& after_magic, bool pinned) {
    const fs::path file = *settings.models_dir / "ggml-small-q5_1.bin";
    std::ofstream(file, std::ios::binary) << "lmgg" << after_magic;
    if (pinned) {
      settings.models[1].size = fs::file_size(file);
      settings.models[1].sha256 = *model::sha256_of_file(file);
    }
    return file;
  }
};

TEST_F(ModelLoading, AFileThatIsNotTheModelIsDeletedAndReportedBeforeOrByTheParser) {
  constexpr std::string_view kDeleted = "音声モデルが壊れていたため削除しました。もう一度お試しください: ";
  struct Case {
    const char* name;
    std::string after_magic;
    bool pinned;
  } cases[] = {
      // whisper.cpp's parser aborts the whole process on this header: the hash keeps it out...
      {"junk that is not the published file: never parsed", std::string(4096, '\x7f'), false},
      // ...and when the hash pins it all the same, only the child process that tries it ends.
      {"a pinned file whose header makes whisper.cpp abort", std::string(4096, '\x7f'), true},
      // A header of zeros: whisper.cpp finds no tensor it knows and refuses the file.
      {"a pinned file that whisper.cpp refuses", std::string(252, '\0') + std::string(4096, '\x7f'), true},
  };
  for (const auto& [name, after_magic, pinned] : cases) {
    SCOPED_TRACE(name);
    const fs::path file = junk_model(after_magic, pinned);
    VoiceState state(settings);
    const auto loaded = state.get_or_load_model(model_of(settings, "standard"));
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().rfind(kDeleted, 0), 0u) << loaded.error();
    EXPECT_EQ(loaded.error().find("not the published model") != std::string::npos, !pinned) << loaded.error();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(state.model_ready("standard"));
  }
}

TEST_F(ModelLoading, WithoutItsCheckerNoModelIsLoadedAndNoneIsDeleted) {
  settings.model_checker = std::nullopt;
  const fs::path file = junk_model(std::string(4096, '\x7f'), true);
  VoiceState state(settings);
  const auto loaded = state.get_or_load_model(model_of(settings, "standard"));
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(), "文字起こしタスク失敗: ormavel-model-check is missing");
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(ModelLoading, AMissingModelIsReportedAsNotDownloaded) {
  VoiceState state(settings);
  const auto loaded = state.get_or_load_model(model_of(settings, "fast"));
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(), "音声認識モデルが未取得です");
}

TEST(Recognition, LanguagesAndSettingsHandedToWhisper) {
  struct Case {
    std::optional<std::string> asked;
    const char* language;  // what whisper.cpp gets
    const char* prompt_start;
  } cases[] = {
      {"ja", "ja", "ターミナルへの指示です。"},
      {"en", "en", "A command for the terminal:"},
      {"de", "de", nullptr},
      {"zh-Hans", "en", nullptr},
      {"JA", "en", nullptr},
      {"", "en", nullptr},
      {"jpn", "en", nullptr},
      {"pt-BR", "en", nullptr},
      {std::nullopt, "en", nullptr},
  };
  const unsigned processors = std::thread::hardware_concurrency();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked.value_or("(none)"));
    const auto kept = audio::kept_language(c.asked);
    const whisper_full_params p = audio::recognition_params(kept);
    EXPECT_EQ(p.strategy, WHISPER_SAMPLING_BEAM_SEARCH);
    EXPECT_EQ(p.beam_search.beam_size, 5);
    EXPECT_EQ(p.beam_search.patience, 0.0F);
    EXPECT_EQ(p.n_threads, processors == 0 ? 4 : static_cast<int>(processors));
    EXPECT_FALSE(p.translate);
    EXPECT_TRUE(p.no_context);
    EXPECT_TRUE(p.no_timestamps);
    EXPECT_TRUE(p.suppress_blank);
    EXPECT_FALSE(p.print_special || p.print_progress || p.print_realtime || p.print_timestamps);
    EXPECT_STREQ(p.language, c.language);
    if (c.prompt_start) {
      ASSERT_NE(p.initial_prompt, nullptr);
      EXPECT_EQ(std::string_view(p.initial_prompt).rfind(c.prompt_start, 0), 0u);
    } else {
      EXPECT_EQ(p.initial_prompt, nullptr);
    }
  }
}

}  // namespace
}  // namespace ormavel::voice

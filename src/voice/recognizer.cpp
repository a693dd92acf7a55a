/*
 * Loads whisper.cpp models and turns samples into cleaned text. The loaded context carries no
 * decoding state; each transcription makes its own, runs the recognition with settings built for
 * the language, joins the segments and frees the state again. A language code that does not pass
 * the filter is treated as if none had been given.
 */
#include "voice/recognizer.h"

#include <thread>

#include "voice/text_clean.h"

namespace ormavel::voice::audio {
namespace {

constexpr const char* kJapanesePrompt =
    "ターミナルへの指示です。git、コミット、ブランチ、プルリク、npm、pnpm、Docker、サーバ、デプロイ、ログ、ディレクトリ、"
    "ファイル、テスト、ビルド、再起動、Claude Code。";
constexpr const char* kEnglishPrompt =
    "A command for the terminal: git, commit, branch, pull request, npm, pnpm, Docker, server, deploy, logs, "
    "directory, file, test, build, restart, Claude Code.";

int logical_processors() {
  const unsigned n = std::thread::hardware_concurrency();
  // hardware_concurrency may answer 0 when the count is unknown; four threads are used then.
  return n == 0 ? 4 : static_cast<int>(n);
}

}  // namespace

Outcome<std::shared_ptr<LoadedModel>> load_model(const std::filesystem::path& file) {
  whisper_context_params params = whisper_context_default_params();
  params.use_gpu = true;
  params.gpu_device = 0;
  params.flash_attn = false;
  params.dtw_token_timestamps = false;
  // Loaded without a state because transcribe brings its own, so one model can serve several
  // transcriptions.
  whisper_context* context = whisper_init_from_file_with_params_no_state(file.c_str(), params);
  if (!context) return Outcome<std::shared_ptr<LoadedModel>>::failure("whisper.cpp could not read the model file");
  // From here the LoadedModel owns the context and frees it with the last shared_ptr.
  return Outcome<std::shared_ptr<LoadedModel>>::success(std::make_shared<LoadedModel>(context));
}

std::optional<std::string> kept_language(const std::optional<std::string>& language) {
  // Exactly two bytes: "jpn" and "pt-BR" stop here, "JA" falls to the letter check below.
  if (!language || language->size() != 2) return std::nullopt;
  for (char c : *language)
    if (c < 'a' || c > 'z') return std::nullopt;
  return language;
}

whisper_full_params recognition_params(const std::optional<std::string>& language) {
  whisper_full_params p = whisper_full_default_params(WHISPER_SAMPLING_BEAM_SEARCH);
  p.beam_search.beam_size = 5;
  p.beam_search.patience = 0;
  p.n_threads = logical_processors();
  p.translate = false;
  p.no_context = true;
  p.no_timestamps = true;
  p.print_special = false;
  p.print_progress = false;
  p.print_realtime = false;
  p.print_timestamps = false;
  p.suppress_blank = true;
  // Only the pointer is stored, so the caller's string must outlive the returned settings. With no
  // language the library's default stays, "en".
  if (language) p.language = language->c_str();
  // An empty optional equals neither literal, so no language means no prompt, just as "de" does.
  if (language == "ja") p.initial_prompt = kJapanesePrompt;
  else if (language == "en") p.initial_prompt = kEnglishPrompt;
  return p;
}

Outcome<std::string> transcribe(const LoadedModel& model, std::span<const float> samples,
                                const std::optional<std::string>& language) {
  whisper_state* state = whisper_init_state(model.context());
  if (!state) return Outcome<std::string>::failure("認識状態の生成失敗: whisper.cpp could not make a decoding state");
  // Kept in a named local because params points into its text during the recognition below.
  const auto kept = kept_language(language);
  const whisper_full_params params = recognition_params(kept);
  const int rc = whisper_full_with_state(model.context(), state, params, samples.data(), static_cast<int>(samples.size()));
  if (rc != 0) {
    // The state is a raw pointer, so each way out after its creation has to free it.
    whisper_free_state(state);
    return Outcome<std::string>::failure("文字起こし失敗: whisper.cpp answered " + std::to_string(rc));
  }
  std::string text;
  const int segments = whisper_full_n_segments_from_state(state);
  for (int i = 0; i < segments; ++i) {
    const char* piece = whisper_full_get_segment_text_from_state(state, i);
    // A segment with broken UTF-8 is left out whole; the others are still joined.
    if (piece && is_valid_utf8(piece)) text += piece;
  }
  whisper_free_state(state);
  // Silence or bare punctuation cleans to an empty string, which still counts as success.
  return Outcome<std::string>::success(clean_text(text));
}

}  // namespace ormavel::voice::audio

#pragma once
// whisper.cpp behind one small interface: load a model file, turn 16 kHz mono samples into text.
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <whisper.h>

#include "daemon-core/outcome.h"

namespace ormavel::voice::audio {

using daemon_core::Outcome;

/// A loaded model; freed when the last transcription or cache entry lets go of it.
class LoadedModel {
 public:
  explicit LoadedModel(whisper_context* context) : context_(context) {}
  ~LoadedModel() { whisper_free(context_); }
  LoadedModel(const LoadedModel&) = delete;
  LoadedModel& operator=(const LoadedModel&) = delete;
  [[nodiscard]] whisper_context* context() const { return context_; }

 private:
  whisper_context* context_;
};

/// Loads a model file (GPU on, device 0, no flash attention, no token alignment); the library's
/// complaint when it cannot.
[[nodiscard]] Outcome<std::shared_ptr<LoadedModel>> load_model(const std::filesystem::path& file);

/// The language when it is two lower-case letters ("ja", "en"), else none.
[[nodiscard]] std::optional<std::string> kept_language(const std::optional<std::string>& language);

/// The recognition's settings for a language already passed through kept_language. The prompt
/// text it points to is static.
[[nodiscard]] whisper_full_params recognition_params(const std::optional<std::string>& language);

/// Recognises the samples with a decoding state of its own, and cleans the text.
[[nodiscard]] Outcome<std::string> transcribe(const LoadedModel& model, std::span<const float> samples,
                                              const std::optional<std::string>& language);

}  // namespace ormavel::voice::audio

#pragma once
// What the voice commands share for the run (managed state): the recording, the loaded model,
// the downloads under way and the threads the long work waits on.
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "daemon-core/outcome.h"
#include "net/request_threads.h"
#include "voice/recognizer.h"
#include "voice/recorder.h"
#include "voice/voice_settings.h"

namespace ormavel::voice {

class VoiceState {
 public:
  explicit VoiceState(VoiceSettings settings) : settings_(std::move(settings)), recorder_(settings_.record_limit) {}

  [[nodiscard]] const VoiceSettings& settings() const { return settings_; }
  [[nodiscard]] net::RequestThreads& threads() { return threads_; }
  [[nodiscard]] record::Recorder& recorder() { return recorder_; }

  /// Whether the chosen model's file exists (its contents are checked before it is loaded).
  [[nodiscard]] bool model_ready(const std::optional<std::string>& key) const;
  /// Makes sure the chosen model is in place. A second call for a model already downloading waits
  /// for the first and shares its outcome. progress gets the percentages; nothing when the file
  /// already exists.
  [[nodiscard]] std::optional<std::string> download(const std::optional<std::string>& key,
                                                    const std::function<void(int)>& progress);
  /// Ends the recording and recognises it: the text, possibly empty, or the message.
  [[nodiscard]] daemon_core::Outcome<std::string> stop_and_transcribe(const std::optional<std::string>& language,
                                                                      const std::optional<std::string>& key);
  /// The chosen model, loaded once and kept until another model is chosen.
  [[nodiscard]] daemon_core::Outcome<std::shared_ptr<audio::LoadedModel>> get_or_load_model(const VoiceModelSpec& spec);

 private:
  VoiceSettings settings_;
  record::Recorder recorder_;

  std::mutex cache_mutex_;
  std::optional<std::pair<std::string, std::shared_ptr<audio::LoadedModel>>> cache_;

  std::mutex downloads_mutex_;
  std::map<std::string, std::shared_future<std::optional<std::string>>> downloads_;
  /// Model files whose size and hash this run has checked.
  std::set<std::string> verified_;
  /// Model files a child process has loaded this run.
  std::set<std::string> loadable_;
  // Last: its threads are joined first, while everything they use is still there.
  net::RequestThreads threads_;
};

}  // namespace ormavel::voice

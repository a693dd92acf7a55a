/*
 * Turns a finished recording into text and looks after the model files this needs. Samples that
 * are not silent lead to a model, taken from the cache or from disk after a check against the
 * published file and a trial load in a child process. A successful download marks its path as
 * verified, so that file skips the first check. cache_mutex_ guards the cached model,
 * downloads_mutex_ the running downloads and both path sets; neither is held during a download,
 * check or load.
 */
#include "voice/voice_state.h"

#include <filesystem>

#include "voice/audio_prepare.h"
#include "voice/model_download.h"
#include "voice/model_files.h"
#include "voice/model_trial.h"
#include "voice/text_clean.h"

namespace ormavel::voice {
namespace {

namespace fs = std::filesystem;
using daemon_core::Outcome;
using ModelOutcome = Outcome<std::shared_ptr<audio::LoadedModel>>;

constexpr float kSilenceRms = 0.002F;
constexpr const char* kDeleted = "音声モデルが壊れていたため削除しました。もう一度お試しください: ";

}  // namespace

// The error_code overload makes a file system error count as not ready instead of throwing.
bool VoiceState::model_ready(const std::optional<std::string>& key) const {
  const auto path = model::model_path(settings_, model_of(settings_, key)).path;
  std::error_code error;
  return path && fs::exists(*path, error);
}

std::optional<std::string> VoiceState::download(const std::optional<std::string>& key,
                                                const std::function<void(int)>& progress) {
  const VoiceModelSpec& spec = model_of(settings_, key);
  const auto path = model::model_path(settings_, spec);
  if (!path.path) return path.failure;
  std::error_code error;
  if (fs::exists(*path.path, error)) return std::nullopt;

  std::promise<std::optional<std::string>> mine;
  {
    std::unique_lock lock(downloads_mutex_);
    // The future is copied and the lock released before waiting: the downloading thread needs this
    // mutex to erase its entry before it sets the value, so waiting under the lock would deadlock.
    // The waiting caller's own progress function is not called.
    if (const auto running = downloads_.find(spec.key); running != downloads_.end()) {
      const auto shared = running->second;
      lock.unlock();
      return shared.get();
    }
    // Registered under the same lock as the lookup, so two callers cannot both miss the entry and
    // start.
    downloads_[spec.key] = mine.get_future().share();
  }
  const auto outcome =
      model::download_model(settings_, spec, *path.path, {progress, [this] { return threads_.stopping(); }});
  {
    // Done before the promise is set, so a waiter that wakes and loads the model finds its path
    // already verified.
    std::lock_guard lock(downloads_mutex_);
    downloads_.erase(spec.key);
    if (!outcome) verified_.insert(path.path->string());
  }
  mine.set_value(outcome);
  return outcome;
}

ModelOutcome VoiceState::get_or_load_model(const VoiceModelSpec& spec) {
  {
    std::lock_guard lock(cache_mutex_);
    // One model is cached at a time. A caller's shared_ptr keeps its model alive if another key
    // replaces the entry meanwhile.
    if (cache_ && cache_->first == spec.key) return ModelOutcome::success(cache_->second);
  }
  const auto path = model::model_path(settings_, spec);
  if (!path.path) return ModelOutcome::failure(path.failure);
  std::error_code error;
  if (!fs::exists(*path.path, error)) return ModelOutcome::failure("音声認識モデルが未取得です");
  if (!audio::is_valid_utf8(path.path->string())) return ModelOutcome::failure("パスが不正です");

  bool verified = false;
  {
    std::lock_guard lock(downloads_mutex_);
    verified = verified_.contains(path.path->string());
  }
  // A file this run did not download and check is checked before whisper.cpp's parser sees it.
  if (!verified) {
    if (!model::is_published_file(spec, *path.path)) {
      fs::remove(*path.path, error);
      return ModelOutcome::failure(std::string(kDeleted) + "the file is not the published model");
    }
    std::lock_guard lock(downloads_mutex_);
    verified_.insert(path.path->string());
  }
  // The file must go, or download would find it and report success without fetching. Both sets are
  // keyed by path, so a stale entry would let a replacement skip its checks.
  const auto forget = [&](const std::string& why) {
    fs::remove(*path.path, error);
    std::lock_guard lock(downloads_mutex_);
    verified_.erase(path.path->string());
    loadable_.erase(path.path->string());
    return ModelOutcome::failure(kDeleted + why);
  };
  bool loadable = false;
  {
    std::lock_guard lock(downloads_mutex_);
    loadable = loadable_.contains(path.path->string());
  }
  // The published hash does not make a file safe to parse: whisper.cpp aborts on some files, so a
  // child process loads it first and only that child ends.
  if (!loadable) {
    if (auto refused = model::try_in_child(settings_.model_checker, *path.path)) {
      // A missing checker says nothing about the file, so the file is kept; another refusal
      // deletes it.
      if (*refused == model::kCheckerMissing) return ModelOutcome::failure("文字起こしタスク失敗: " + *refused);
      return forget(*refused);
    }
    std::lock_guard lock(downloads_mutex_);
    loadable_.insert(path.path->string());
  }
  auto loaded = audio::load_model(*path.path);
  if (!loaded.ok()) return forget(loaded.error());
  std::lock_guard lock(cache_mutex_);
  cache_.emplace(spec.key, loaded.value());
  return loaded;
}

Outcome<std::string> VoiceState::stop_and_transcribe(const std::optional<std::string>& language,
                                                     const std::optional<std::string>& key) {
  // Stopping comes first, so the recording ends even when the model turns out to be missing.
  auto taken = recorder_.stop();
  if (!taken.ok()) return Outcome<std::string>::failure(taken.error());
  const auto& recording = taken.value();
  if (recording.samples.empty()) return Outcome<std::string>::success("");
  const auto prepared = audio::prepare(recording.samples, recording.sample_rate, recording.channels);
  // Tested before the model lookup, so silence succeeds with empty text even with no model on
  // disk.
  if (prepared.rms < kSilenceRms) return Outcome<std::string>::success("");
  auto model = get_or_load_model(model_of(settings_, key));
  if (!model.ok()) return Outcome<std::string>::failure(model.error());
  try {
    return audio::transcribe(*model.value(), prepared.samples, language);
  } catch (const std::exception& e) {
    return Outcome<std::string>::failure(std::string("文字起こしタスク失敗: ") + e.what());
  }
}

}  // namespace ormavel::voice

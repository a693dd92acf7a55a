#pragma once
// The speech models this build offers (address, size and SHA-256 pinned at build time) and the
// limits of recording and downloading.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ormavel::voice {

struct VoiceModelSpec {
  std::string key;   ///< "fast", "standard" or "accurate"
  std::string file;  ///< name inside the models folder
  std::string url;
  std::uint64_t min_bytes = 0;
  std::uint64_t size = 0;  ///< the exact size of the published file
  std::string sha256;      ///< lower-case hex of the published file
};

struct VoiceSettings {
  std::vector<VoiceModelSpec> models;  ///< fast, standard, accurate
  /// Where the models folder lives; none when the data folder cannot be determined.
  std::optional<std::filesystem::path> models_dir;
  /// A forgotten recording closes the microphone after this long.
  std::chrono::milliseconds record_limit = std::chrono::minutes(5);
  /// A download that moves less than 1 KB per second over this long counts as broken.
  std::chrono::milliseconds stall_window = std::chrono::seconds(60);
  /// Plain http to this machine (test builds' local model server); https only otherwise.
  bool allow_loopback_http = false;
  /// The program that tries each model file before this process loads it; none: it is missing.
  std::optional<std::filesystem::path> model_checker;
};

/// The settings of this build (test builds may take the model table and limits from the environment).
[[nodiscard]] VoiceSettings voice_settings();

/// "fast" and "accurate" by name, anything else (none included) the standard model.
[[nodiscard]] const VoiceModelSpec& model_of(const VoiceSettings& settings, const std::optional<std::string>& key);

}  // namespace ormavel::voice

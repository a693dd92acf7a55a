#pragma once
// Downloads one model file into its ".part" file and, once its size, magic and SHA-256 are the
// pinned ones, renames it into place. A broken download keeps its ".part" and the next one asks
// only for the rest.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "voice/voice_settings.h"

namespace ormavel::voice::model {

struct DownloadHooks {
  /// Integer percent, rising, at most 99 while the body comes, then 100 once the file is in place.
  std::function<void(int)> progress;
  /// True once the run is ending.
  std::function<bool()> stopping;
};

/// Null when the model is in place at `path`, else the failure message.
[[nodiscard]] std::optional<std::string> download_model(const VoiceSettings& settings, const VoiceModelSpec& spec,
                                                        const std::filesystem::path& path, const DownloadHooks& hooks);

}  // namespace ormavel::voice::model

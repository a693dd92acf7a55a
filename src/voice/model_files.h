#pragma once
// Where a model lives on disk and whether a file there is the published one.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "voice/voice_settings.h"

namespace ormavel::voice::model {

/// The model's path, or "データディレクトリ取得失敗: …" when the data folder is unknown.
struct ModelPath {
  std::optional<std::filesystem::path> path;
  std::string failure;
};
[[nodiscard]] ModelPath model_path(const VoiceSettings& settings, const VoiceModelSpec& spec);

/// The file being downloaded: the model's name with the extension "part".
[[nodiscard]] std::filesystem::path part_path(const std::filesystem::path& model);

/// SHA-256 taken piece by piece.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void update(std::string_view bytes);
  /// Lower-case hex of everything given so far; the hasher starts over afterwards.
  [[nodiscard]] std::string finish();

 private:
  struct Context;
  Context* context_;
};

/// Lower-case hex SHA-256 of a file's contents; none when it cannot be read.
[[nodiscard]] std::optional<std::string> sha256_of_file(const std::filesystem::path& file);

/// True when the file has the pinned size and hash and starts with the ggml magic "lmgg".
[[nodiscard]] bool is_published_file(const VoiceModelSpec& spec, const std::filesystem::path& file);

inline constexpr const char* kInvalidContent =
    "音声モデルのダウンロードに失敗しました（内容が不正）。もう一度お試しください。";

}  // namespace ormavel::voice::model

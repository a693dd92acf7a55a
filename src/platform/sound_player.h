#pragma once
// Playing a sound file without a player process (the stand-in for afplay).
#include <filesystem>
#include <memory>

namespace ormavel::platform {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  /// Starts playing and returns at once; failures are silent.
  virtual void play(const std::filesystem::path& file) = 0;
};

[[nodiscard]] std::unique_ptr<SoundPlayer> make_sound_player();

}  // namespace ormavel::platform

#include <canberra.h>

#include <mutex>

#include "platform/sound_player.h"

namespace ormavel::platform {
namespace {

/// One libcanberra context for the run: it plays in this process, so no player is left over.
class CanberraPlayer : public SoundPlayer {
 public:
  ~CanberraPlayer() override {
    if (context_) ca_context_destroy(context_);
  }

  void play(const std::filesystem::path& file) override {
    std::lock_guard lock(mutex_);
    if (!context_ && ca_context_create(&context_) != CA_SUCCESS) return;
    ca_context_play(context_, 0, CA_PROP_MEDIA_FILENAME, file.c_str(), CA_PROP_MEDIA_ROLE, "event", nullptr);
  }

 private:
  std::mutex mutex_;
  ca_context* context_ = nullptr;
};

}  // namespace

std::unique_ptr<SoundPlayer> make_sound_player() { return std::make_unique<CanberraPlayer>(); }

}  // namespace ormavel::platform

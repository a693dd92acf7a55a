#include <canberra.h>

#include "platform/sound_player.h"

namespace ormavel::platform {
namespace {

/// One libcanberra context for the whole run, never destroyed: a play still running after a
/// destroy calls into the unloaded driver. It plays in this process, so no player is left over.
ca_context* shared_context() {
  static ca_context* const context = [] {
    ca_context* created = nullptr;
    return ca_context_create(&created) == CA_SUCCESS ? created : nullptr;
  }();
  return context;
}

class CanberraPlayer : public SoundPlayer {
 public:
  void play(const std::filesystem::path& file) override {
    if (ca_context* context = shared_context())
      ca_context_play(context, 0, CA_PROP_MEDIA_FILENAME, file.c_str(), CA_PROP_MEDIA_ROLE, "event", nullptr);
  }
};

}  // namespace

std::unique_ptr<SoundPlayer> make_sound_player() { return std::make_unique<CanberraPlayer>(); }

}  // namespace ormavel::platform

#pragma once
// The voice commands: voice_model_ready, voice_download_model (with "voice://download"),
// voice_start and voice_stop.
#include "core/dispatcher.h"

namespace ormavel::voice {

void register_voice_commands(core::Dispatcher& dispatcher);

}  // namespace ormavel::voice

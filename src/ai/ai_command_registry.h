#pragma once
// The AI commands the page calls: the five requests, the local Ollama server and the Claude key.
// They need an ai::AiServices in the managed state.
#include "core/dispatcher.h"

namespace ormavel::ai {

void register_ai_commands(core::Dispatcher& dispatcher);

}  // namespace ormavel::ai

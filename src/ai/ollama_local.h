#pragma once
// The local Ollama server: find its program, start it, ask whether it answers, and ask it to
// load a model ahead of the first request.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_settings.h"

namespace ormavel::ai::ollama {

/// The first of the candidates that is an existing file.
[[nodiscard]] std::optional<std::string> find_ollama(const std::vector<std::string>& candidates);

/// Starts "<program> serve" on its own: a new session, standard streams on /dev/null, none of
/// our descriptors. It outlives the call and this program; it is reaped here if it ends first.
/// The page's message on failure.
[[nodiscard]] std::optional<std::string> start_ollama(const std::vector<std::string>& candidates);

/// Whether GET <base>/api/tags answers with a 2xx status within the ping limit.
[[nodiscard]] bool ping(const AiSettings& settings, const std::string& base_url);

/// Asks Ollama to load the model and keep it for 30 minutes; every outcome is ignored.
void warm_up(const AiSettings& settings, const std::string& provider, const std::string& base_url,
             const std::string& model, const std::function<bool()>& should_stop);

}  // namespace ormavel::ai::ollama

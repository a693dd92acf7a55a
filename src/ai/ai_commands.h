#pragma once
// The five AI commands: check the main argument, build the prompt and user text, ask the
// provider, read the reply. Each gives the page's JSON answer or its failure message.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ai/providers.h"

namespace ormavel::ai::commands {

using daemon_core::Outcome;

/// Which provider, Ollama server and model a command asks.
struct AiTarget {
  std::string provider;
  std::string base_url;
  std::string model;
};

enum class AiCommand { generate, explain, ask, wallpaper, plan };

/// The command's name as the page calls it.
[[nodiscard]] std::string_view command_name(AiCommand command);
/// The key of its main argument ("request", "context", "question", "goal").
[[nodiscard]] const char* main_argument(AiCommand command);

/// Runs one command; history is used by plan only.
[[nodiscard]] Outcome<nlohmann::json> run_ai_command(const providers::ProviderContext& context, AiCommand command,
                                                     const AiTarget& target, const std::string& main,
                                                     const std::string& history = {});

}  // namespace ormavel::ai::commands

#pragma once
// Sends one system prompt and one user text to the provider the user chose and gives back the
// reply text or a failure message for the page: the hosted service ("proxy"), the Anthropic
// Messages API ("claude") or an Ollama server (any other value). Each call makes one request.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ai/ai_records.h"
#include "ai/ai_settings.h"
#include "daemon-core/outcome.h"

namespace ormavel::ai::providers {

using daemon_core::Outcome;

struct ChatRequest {
  std::string provider;
  std::string base_url;  ///< the Ollama server, as the page sends it
  std::string model;
  std::string_view system;
  std::string user;
  std::string tier;  ///< "fast" or "smart", for the hosted service
  bool json = false;
};

/// What a call needs besides the request: where to go, the stored Claude key (read anew for
/// each call) and whether the program is ending.
struct ProviderContext {
  AiSettings settings;
  std::function<std::optional<std::string>()> read_claude_key;
  std::function<bool()> should_stop;
};

[[nodiscard]] Outcome<std::string> chat(const ProviderContext& context, const ChatRequest& request);
/// chat with JSON output on, its reply read as one command.
[[nodiscard]] Outcome<AiParsed> run_chat(const ProviderContext& context, ChatRequest request);

/// ORMAVEL_PROXY_URL as it is, else the hosted service's endpoint.
[[nodiscard]] std::string proxy_url(const AiSettings& settings);
/// A request body: compact, keys in alphabetical order (nlohmann::json keeps them sorted).
[[nodiscard]] std::string json_text(const nlohmann::json& body);
/// The Ollama base address without any trailing "/".
[[nodiscard]] std::string ollama_base(std::string_view base_url);

}  // namespace ormavel::ai::providers

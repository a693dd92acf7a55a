#pragma once
// Where the AI requests go and how long they may take. The hosted service's endpoint and the
// Anthropic API address are settings of the build. Builds configured for tests reach neither:
// they take ORMAVEL_TEST_ANTHROPIC_URL, ORMAVEL_TEST_AI_REQUEST_MS and
// ORMAVEL_TEST_OLLAMA_PROGRAMS (":"-separated) from the environment.
#include <chrono>
#include <string>
#include <vector>

namespace ormavel::ai {

struct AiSettings {
  std::string proxy_endpoint;  ///< the hosted service, used when ORMAVEL_PROXY_URL is not set
  std::string anthropic_url;   ///< the Messages API, never taken from the environment
  std::chrono::milliseconds connect_limit{std::chrono::seconds(10)};
  /// A whole chat or warm-up request: large local models are slow to load and answer.
  std::chrono::milliseconds request_limit{std::chrono::minutes(10)};
  std::chrono::milliseconds ping_limit{1500};
  /// The Ollama programs tried in this order; the first existing file wins.
  std::vector<std::string> ollama_programs;
};

[[nodiscard]] AiSettings ai_settings();

}  // namespace ormavel::ai

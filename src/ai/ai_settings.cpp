#include "ai/ai_settings.h"

#include <cstdlib>

namespace ormavel::ai {
namespace {

[[maybe_unused]] std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

[[maybe_unused]] std::vector<std::string> split_paths(const std::string& list) {
  std::vector<std::string> paths;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = list.find(':', start);
    paths.push_back(list.substr(start, end - start));
    if (end == std::string::npos) return paths;
    start = end + 1;
  }
}

}  // namespace

AiSettings ai_settings() {
  AiSettings settings;
  // Linux has no Ollama application folder: only the program files.
  settings.ollama_programs = {"/opt/homebrew/bin/ollama", "/usr/local/bin/ollama", "/usr/bin/ollama"};
#ifdef ORMAVEL_TEST_HOOKS
  // A test run reaches only the servers and programs its test names, never the real services.
  settings.anthropic_url = environment("ORMAVEL_TEST_ANTHROPIC_URL");
  if (const long long ms = std::atoll(environment("ORMAVEL_TEST_AI_REQUEST_MS").c_str()); ms > 0)
    settings.request_limit = std::chrono::milliseconds(ms);
  if (const auto programs = environment("ORMAVEL_TEST_OLLAMA_PROGRAMS"); !programs.empty())
    settings.ollama_programs = split_paths(programs);
#else
  settings.proxy_endpoint = ORMAVEL_AI_PROXY_ENDPOINT;
  settings.anthropic_url = ORMAVEL_ANTHROPIC_URL;
#endif
  return settings;
}

}  // namespace ormavel::ai

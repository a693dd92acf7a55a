#pragma once
// What the AI commands share for the run (managed state): the credential store, the legacy key
// file's folder, the settings and the threads their requests wait on.
#include <filesystem>
#include <memory>

#include "ai/ai_settings.h"
#include "ai/claude_key.h"
#include "ai/providers.h"
#include "net/request_threads.h"
#include "platform/credential_store.h"

namespace ormavel::ai {

class AiServices {
 public:
  AiServices(std::shared_ptr<platform::CredentialStore> store, std::filesystem::path config_dir, AiSettings settings)
      : store_(std::move(store)), config_dir_(std::move(config_dir)), settings_(std::move(settings)) {}

  [[nodiscard]] const AiSettings& settings() const { return settings_; }
  [[nodiscard]] net::RequestThreads& threads() { return threads_; }
  [[nodiscard]] std::optional<std::string> read_claude_key() { return keys::read_claude_key(*store_, config_dir_); }
  [[nodiscard]] std::optional<std::string> set_claude_key(const std::string& key) {
    return keys::set_claude_key(*store_, config_dir_, key);
  }
  /// For one provider call: the key is read anew when the call needs it.
  [[nodiscard]] providers::ProviderContext provider_context() {
    return {settings_, [this] { return read_claude_key(); }, [this] { return threads_.stopping(); }};
  }

 private:
  std::shared_ptr<platform::CredentialStore> store_;
  std::filesystem::path config_dir_;
  AiSettings settings_;
  net::RequestThreads threads_;
};

}  // namespace ormavel::ai

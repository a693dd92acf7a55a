#include "ai/claude_key.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "codec/utf8.h"

namespace ormavel::ai::keys {
namespace {

namespace fs = std::filesystem;

constexpr const char* kService = "com.ormavel.mac";
constexpr const char* kAccount = "claude_api_key";

fs::path legacy_file(const fs::path& config_dir) { return config_dir / "claude_api_key"; }

std::string trimmed(std::string_view text) { return std::string(codec::trim_white_space(text)); }

std::optional<std::string> read_legacy(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  std::string key = trimmed(content.str());
  if (key.empty()) return std::nullopt;
  return key;
}

void delete_legacy(const fs::path& file) {
  std::error_code ignored;
  fs::remove(file, ignored);
}

}  // namespace

std::optional<std::string> read_claude_key(platform::CredentialStore& store, const fs::path& config_dir) {
  const auto entry = store.read(kService, kAccount);
  if (entry.state == platform::CredentialRead::State::value) {
    std::string key = trimmed(entry.value);
    if (!key.empty()) return key;
  }
  const fs::path file = legacy_file(config_dir);
  auto key = read_legacy(file);
  if (!key) return std::nullopt;
  // Secrets are not kept in plain text: the file goes once the store holds the key, and stays
  // private to the user while the store refuses.
  if (!store.write(kService, kAccount, *key)) delete_legacy(file);
  else ::chmod(file.c_str(), 0600);
  return key;
}

std::optional<std::string> set_claude_key(platform::CredentialStore& store, const fs::path& config_dir,
                                          const std::string& key) {
  const std::string value = trimmed(key);
  if (value.empty()) {
    // Cleared: the plain-text copy goes even when the store cannot remove its entry.
    delete_legacy(legacy_file(config_dir));
    if (auto refused = store.remove(kService, kAccount)) return "キー保存失敗: " + *refused;
    return std::nullopt;
  }
  if (auto refused = store.write(kService, kAccount, value)) return "キー保存失敗: " + *refused;
  delete_legacy(legacy_file(config_dir));
  return std::nullopt;
}

}  // namespace ormavel::ai::keys

#include "update/update_settings.h"

#include <cstdlib>

#include "host/app_paths.h"

namespace ormavel::update {
namespace {

/// A test build's setting from the environment; never in other builds.
std::optional<std::string> test_setting([[maybe_unused]] const char* name) {
#ifdef ORMAVEL_TEST_HOOKS
  if (const char* value = std::getenv(name); value && *value) return std::string(value);
#endif
  return std::nullopt;
}

}  // namespace

UpdateSource update_source(const host::UpdaterConfig& config, std::string current_version) {
#ifdef ORMAVEL_TEST_HOOKS
  // A test run reaches only the server its test names, never the real update host.
  const std::string endpoint = test_setting("ORMAVEL_UPDATE_ENDPOINT").value_or("");
#else
  const std::string endpoint = config.endpoint;
#endif
  return UpdateSource{
      .endpoint = endpoint,
      .pubkey = test_setting("ORMAVEL_UPDATE_PUBKEY").value_or(config.pubkey),
      .current_version = std::move(current_version),
  };
}

std::optional<std::filesystem::path> install_prefix() {
  if (auto prefix = test_setting("ORMAVEL_UPDATE_PREFIX")) return std::filesystem::path(*prefix);
  const auto dir = host::program_dir();
  if (!dir || dir->filename() != "bin") return std::nullopt;
  return dir->parent_path();
}

}  // namespace ormavel::update

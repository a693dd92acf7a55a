#pragma once
// Where this run looks for updates and installs them. Builds configured for tests take
// ORMAVEL_UPDATE_ENDPOINT (without it they check nowhere), ORMAVEL_UPDATE_PUBKEY and
// ORMAVEL_UPDATE_PREFIX from the environment; other builds ignore them.
#include <filesystem>
#include <optional>
#include <string>

#include "host/app_context.h"
#include "update/updater.h"

namespace ormavel::update {

[[nodiscard]] UpdateSource update_source(const host::UpdaterConfig& config, std::string current_version);

/// The folder above the running program's bin/; none when the program is not in a bin/ folder
/// (a build tree), which has nothing to update.
[[nodiscard]] std::optional<std::filesystem::path> install_prefix();

}  // namespace ormavel::update

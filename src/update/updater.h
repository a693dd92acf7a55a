#pragma once
// Finding and installing a newer version: the manifest at the endpoint, its package checked
// against the built-in key before anything is installed.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "update/fetch.h"
#include "update/manifest.h"

namespace ormavel::update {

struct UpdateSource {
  std::string endpoint;         ///< address of the manifest
  std::string pubkey;           ///< base64 of the minisign public-key file
  std::string current_version;  ///< the running program's version
};

/// The largest manifest read.
inline constexpr std::uint64_t kMaxManifestBytes = 1024 * 1024;

/// The manifest of a newer version whose signature file was made with the key and whose signed
/// trusted comment names that version; none when there is no newer version. An error text when
/// the manifest cannot be read or its signature does not check out. should_stop ends the download
/// when it answers true.
[[nodiscard]] std::variant<std::optional<Manifest>, std::string> check_for_update(
    const UpdateSource& source, std::function<bool()> should_stop = {});

/// Downloads the package of an offered manifest, checks its size and signature and installs it
/// over prefix. The installed program's path, or why nothing was installed.
[[nodiscard]] std::variant<std::filesystem::path, std::string> download_and_install(
    const UpdateSource& source, const Manifest& manifest, const std::filesystem::path& prefix,
    const FetchHooks& hooks);

}  // namespace ormavel::update

#pragma once
// Settings backups and the settings export: the page's export document written byte for byte,
// never parsed. Backups keep the newest 30 time-stamped copies plus config-latest.json in
// <data>/backups; an export goes to the download folder under the first free name.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "logs/outcome.h"
#include "logs/private_files.h"

namespace ormavel::logs {

inline constexpr std::size_t kBackupsKept = 30;

/// <data>/backups, created with its missing parents; private to the user like the logs, and a
/// link in its place is refused, since backups hold the saved session.
[[nodiscard]] Outcome<StoreDir> backup_dir(const std::filesystem::path& data_dir);

/// config-<ms, at least 13 digits>.json for now; its path.
[[nodiscard]] Outcome<std::filesystem::path> write_config_backup(const std::filesystem::path& data_dir,
                                                                 std::string_view contents,
                                                                 std::chrono::system_clock::time_point now);

/// Writes json into downloads (its lookup may have failed) under the last component of name;
/// returns the path written.
[[nodiscard]] Outcome<std::filesystem::path> export_config_file(std::string_view name, std::string_view json,
                                                                const Outcome<std::filesystem::path>& downloads);

}  // namespace ormavel::logs

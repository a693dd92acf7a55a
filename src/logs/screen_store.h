#pragma once
// Screen snapshots: one text file per pane key under <data>/screens.noindex, replaced whole
// through a temporary file so a reader never sees half a snapshot. Only the user may read them,
// and links in their place are refused.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "logs/noindex_dir.h"
#include "logs/outcome.h"

namespace ormavel::logs {

/// <data>/screens.noindex, created (or moved from <data>/screens) when missing.
[[nodiscard]] Outcome<StoreDir> screens_dir(const std::filesystem::path& data_dir);

[[nodiscard]] Failure save_screen(const std::filesystem::path& data_dir, std::string_view key, std::string_view contents);
/// The stored text; "" when the key is unusable or nothing readable is stored.
[[nodiscard]] Outcome<std::string> load_screen(const std::filesystem::path& data_dir, std::string_view key);
[[nodiscard]] Failure forget_screen(const std::filesystem::path& data_dir, std::string_view key);
/// Deletes every snapshot whose key is not in keep (keys already passed through screen_key).
[[nodiscard]] Outcome<std::uint64_t> sweep_screens(const std::filesystem::path& data_dir,
                                                   const std::set<std::string>& keep);

}  // namespace ormavel::logs

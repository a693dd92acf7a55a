#pragma once
// Folders of logs and snapshots carry the ".noindex" suffix, which keeps desktop search
// indexers out of them; an older folder without the suffix is moved into place once.
#include <filesystem>
#include <string>

#include "logs/outcome.h"
#include "logs/private_files.h"

namespace ormavel::logs {

/// base/<name>.noindex, created private to the user when missing (after moving an old
/// base/<name> there); a link in its place is refused.
[[nodiscard]] Outcome<StoreDir> noindex_dir(const std::filesystem::path& base, const std::string& name);

}  // namespace ormavel::logs

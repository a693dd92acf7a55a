#pragma once
// Images dropped on a terminal without a file of their own are saved where the shell can reach
// them, and the folder is kept small: a week's drops at most, and only the 50 newest.
#include <chrono>
#include <filesystem>
#include <string_view>

#include "logs/outcome.h"

namespace ormavel::files {

using Clock = std::chrono::system_clock;

/// Saves the bytes (standard base64) as "<ms>-<clean name>" in the drops folder, after pruning
/// it, and returns the file's path. A name already taken gets a number after the time.
[[nodiscard]] logs::Outcome<std::filesystem::path> save_dropped_file(std::string_view name, std::string_view data,
                                                                     Clock::time_point now);

/// Deletes the regular files in the open folder that are older than 7 days, then the oldest
/// beyond 50; folders, links and anything unreadable stay.
void prune_drops(int dir_fd, Clock::time_point now);

/// The start-up pruning: the drops folder and the data folder's "drops" that older versions used.
void prune_drops_on_start(const std::filesystem::path& data_dir);

}  // namespace ormavel::files

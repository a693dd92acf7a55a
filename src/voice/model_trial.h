#pragma once
// Tries a model file in a child process before this one loads it, so a file that makes whisper.cpp
// abort ends only the child.
#include <filesystem>
#include <optional>
#include <string>

namespace ormavel::voice::model {

/// The program beside this one that tries a model (none when it is missing).
[[nodiscard]] std::optional<std::filesystem::path> checker_program();

/// None when the checker loaded the file; else why not (kCheckerMissing when there is no checker).
[[nodiscard]] std::optional<std::string> try_in_child(const std::optional<std::filesystem::path>& checker,
                                                      const std::filesystem::path& file);

inline constexpr const char* kCheckerMissing = "ormavel-model-check is missing";

}  // namespace ormavel::voice::model

#pragma once
// A profile's whole log as one cleaned text, oldest day first, each day under its date.
// The days are read and cleaned piece by piece and handed on as they come, so exporting to a
// file needs memory for a piece and a day's distinct kept lines, not for the log.
#include <filesystem>
#include <string>
#include <string_view>

#include "logs/outcome.h"

namespace ormavel::logs {

/// Where the cleaned text goes.
class ExportSink {
 public:
  virtual ~ExportSink() = default;
  /// Takes the text cleaned so far and empties it.
  [[nodiscard]] virtual Failure take(std::string& text) = 0;
};

/// Cleans every day file of the profile under logs_root into sink; returns the last day written.
[[nodiscard]] Outcome<std::string> export_days(const std::filesystem::path& logs_root, std::string_view profile,
                                               ExportSink& sink);

/// The cleaned text itself.
[[nodiscard]] Outcome<std::string> export_text(const std::filesystem::path& logs_root, std::string_view profile);

/// Writes the cleaned text to a new file in downloads (its lookup may have failed) named after
/// the profile and its last day; returns the path.
[[nodiscard]] Outcome<std::filesystem::path> export_file(const std::filesystem::path& logs_root,
                                                         std::string_view profile,
                                                         const Outcome<std::filesystem::path>& downloads);

}  // namespace ormavel::logs

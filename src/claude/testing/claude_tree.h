#pragma once
// Claude Code's on-disk layout in a temporary home, for tests.
#include <filesystem>
#include <fstream>
#include <string>

#include "base/testing/temp_dir.h"

namespace ormavel::claude::testing {

class ClaudeTree {
 public:
  [[nodiscard]] std::string home() const { return dir_.path().string(); }
  [[nodiscard]] std::filesystem::path claude() const { return dir_ / ".claude"; }
  [[nodiscard]] std::filesystem::path transcript(const std::string& project, const std::string& id) const {
    return claude() / "projects" / project / (id + ".jsonl");
  }

  /// Writes (or with append, adds to) a file, creating its folders.
  static void write(const std::filesystem::path& file, const std::string& text, bool append = false) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, append ? std::ios::app : std::ios::trunc) << text;
  }

  /// A transcript record line with its newline.
  static std::string record(const std::string& type, const std::string& timestamp, const std::string& extra = "") {
    return R"({"type":")" + type + R"(","timestamp":")" + timestamp + "\"" + extra + "}\n";
  }

 private:
  base::testing::TempDir dir_;
};

}  // namespace ormavel::claude::testing

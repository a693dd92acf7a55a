#pragma once
// Test helpers: recorded terminal output from testdata, and a private folder per test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/testing/temp_dir.h"

namespace ormavel::logs::testing {

/// Output of a real program recorded under script(1) (its header and trailer lines removed).
inline std::string recorded(const std::string& name) {
  std::ifstream file(std::string(ORMAVEL_LOGS_TESTDATA) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

using base::testing::TempDir;

}  // namespace ormavel::logs::testing

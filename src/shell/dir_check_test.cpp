/*
 * Runs dir_check over a table of typed paths, with HOME pointed at a temporary folder so that the
 * tilde cases resolve inside it.
 */
#include "shell/dir_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "base/testing/temp_dir.h"

namespace ormavel::shell {
namespace {

namespace fs = std::filesystem;

TEST(DirCheck, NamesWhatThePathIs) {
  base::testing::TempDir home;
  ::setenv("HOME", home.path().c_str(), 1);
  fs::create_directory(home / "folder");
  std::ofstream(home / "file.txt") << "x";
  fs::create_directory_symlink(home / "folder", home / "to-folder");
  fs::create_symlink(home / "gone", home / "dangling");

  // U+3000 counts as white space to trim. The explicit length 5 keeps the NUL inside the string;
  // without it the text would end at "/tm" and the NUL check would go untested.
  const std::pair<std::string, std::string_view> cases[] = {
      {" ~ ", "ok"},
      {"~/folder", "ok"},
      {(home / "to-folder").string(), "ok"},
      {"\u3000" + (home / "folder").string() + "\n", "ok"},
      {(home / "file.txt").string(), "notDirectory"},
      {(home / "dangling").string(), "missing"},
      {(home / "absent").string(), "missing"},
      {std::string("/tm\0p", 5), "missing"},
      {"   ", "empty"},
      {"", "empty"},
  };
  for (const auto& [path, result] : cases) EXPECT_EQ(dir_check(path), result) << path;
}

}  // namespace
}  // namespace ormavel::shell

/*
 * Checks the parser on plain strings, then download_dir on a temporary home reached through
 * changed environment variables. The second test is one sequence: each step builds on the files
 * and variables left by the step before, so its order matters.
 */
#include "logs/download_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "logs/testing/fixtures.h"

namespace ormavel::logs {
namespace {

namespace fs = std::filesystem;

TEST(DownloadDir, ReadsTheUserDirsFileAsXdgUserDirDoes) {
  // The parser only combines text, so this home does not have to exist.
  const fs::path home = "/home/u";
  struct Case {
    std::string text;
    std::optional<fs::path> dir;
  };
  const Case cases[] = {
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", "/home/u/Downloads"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/ダウンロード\"\n", "/home/u/ダウンロード"},
      {"  XDG_DOWNLOAD_DIR = \"/data/dl/\"", "/data/dl"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", "/home/u"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"\n", "/home/u/b"},  // the last one wins
      {"XDG_DOWNLOAD_DIR=\"relative/dl\"\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOMEX/dl\"\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=$HOME/unquoted\n", std::nullopt},
      {"#XDG_DOWNLOAD_DIR=\"$HOME/off\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_download_dir(c.text, home), c.dir) << c.text;
}

TEST(DownloadDir, FallsBackToDownloadsInHome) {
  testing::TempDir home;
  // The values are copied because setenv and unsetenv may invalidate what getenv returned;
  // saved_config itself is later only tested for null, to tell an unset variable from an empty
  // one.
  const std::string saved_home = getenv("HOME") ? getenv("HOME") : "";
  const char* saved_config = getenv("XDG_CONFIG_HOME");
  const std::string saved_config_text = saved_config ? saved_config : "";
  setenv("HOME", home.path().c_str(), 1);
  // With this variable unset the configuration is looked up in .config below the temporary home,
  // where the next steps write it.
  unsetenv("XDG_CONFIG_HOME");

  auto fallback = download_dir();
  ASSERT_TRUE(fallback.ok());
  EXPECT_EQ(fallback.value(), home.path() / "Downloads");
  EXPECT_TRUE(fs::is_directory(fallback.value()));  // made, as a fresh account has none

  testing::write_file(home.path() / ".config" / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Fetched/new\"\n");
  auto configured = download_dir();
  ASSERT_TRUE(configured.ok());
  EXPECT_EQ(configured.value(), home.path() / "Fetched" / "new");
  EXPECT_TRUE(fs::is_directory(configured.value()));

  // A file where the folder should be: the failure names the folder and why.
  testing::write_file(home.path() / ".config" / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/taken\"\n");
  testing::write_file(home.path() / "taken", "");
  auto blocked = download_dir();
  ASSERT_FALSE(blocked.ok());
  EXPECT_NE(blocked.error().find((home.path() / "taken").string()), std::string::npos) << blocked.error();

  // The new configuration folder does not exist, so the file in .config that still names "taken"
  // is no longer consulted and the default returns.
  setenv("XDG_CONFIG_HOME", (home.path() / "elsewhere").c_str(), 1);
  EXPECT_EQ(download_dir().value(), home.path() / "Downloads");

  unsetenv("HOME");
  EXPECT_FALSE(download_dir().ok());

  setenv("HOME", saved_home.c_str(), 1);
  if (saved_config) setenv("XDG_CONFIG_HOME", saved_config_text.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace ormavel::logs

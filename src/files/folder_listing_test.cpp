/*
 * Checks folder listing, path expansion and the tool lookup against real entries in temporary
 * folders. HOME and PATH are changed through ScopedEnv, since the code under test reads them from
 * the environment at each call. Expected paths are built from the temporary folder's own path, so
 * that path has to be canonical already, and "/tmp" must not be a link.
 */
#include "files/folder_listing.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "base/testing/temp_dir.h"
#include "files/tool_check.h"
#include "files/user_paths.h"
#include "pty/scoped_env_for_test.h"

namespace ormavel::files {
namespace {

namespace fs = std::filesystem;
using base::testing::TempDir;
using pty::testing::ScopedEnv;

std::vector<std::pair<std::string, bool>> rows_of(const DirListing& listing) {
  std::vector<std::pair<std::string, bool>> rows;
  for (const auto& entry : listing.entries) rows.emplace_back(entry.name, entry.is_dir);
  return rows;
}

DirListing listed(std::string_view text) {
  auto listing = list_dir(text);
  EXPECT_TRUE(listing.ok()) << text << ": " << listing.error();
  return listing.ok() ? listing.value() : DirListing{};
}

TEST(FolderListing, FoldersFirstCaseIgnoredHiddenLeftOutLinksFollowed) {
  TempDir dir;
  for (const char* folder : {"b", "A", ".git", "Émile", "émile2"}) fs::create_directory(dir / folder);
  for (const char* file : {"c.txt", "B.txt", ".hidden"}) std::ofstream(dir / file) << "x";
  fs::create_directory_symlink(dir / "A", dir / "link-to-folder");
  fs::create_symlink(dir / "missing", dir / "broken-link");
  fs::create_symlink(dir / "c.txt", dir / "link-to-file");
  // The byte 0xff can't occur in UTF-8, so this name reaches the listing changed, while its type
  // is read under the raw name.
  std::ofstream(dir / "bad\xff name") << "x";

  const auto listing = listed(dir.path().string());
  EXPECT_EQ(listing.path, dir.path().string());
  EXPECT_EQ(listing.parent, dir.path().parent_path().string());
  // Lower-cased names compared byte by byte: "É" sorts after every ASCII letter.
  const std::vector<std::pair<std::string, bool>> expected = {
      {"A", true},      {"b", true},           {"link-to-folder", true},   {"Émile", true}, {"émile2", true},
      {"B.txt", false}, {"bad\uFFFD name", false}, {"broken-link", false}, {"c.txt", false}, {"link-to-file", false},
  };
  // The order also shows "b.txt" before "bad", as "." is below "a", and "émile" before the longer
  // "émile2".
  EXPECT_EQ(rows_of(listing), expected);
}

TEST(FolderListing, PathsAsTyped) {
  TempDir home;
  fs::create_directory(home / "Documents");
  fs::create_directory(home / "ends in blank ");
  ScopedEnv env;
  env.set("HOME", home.path().string());
  // The names with a trailing blank exist exactly as given, so the blank stays; " ~/Documents\t"
  // matches nothing until it is trimmed. "//" is shortened by resolving the path.
  const std::vector<std::pair<std::string, fs::path>> cases = {
      {"", home.path()},
      {"  ~  ", home.path()},
      {"~/Documents", home / "Documents"},
      {" ~/Documents\t", home / "Documents"},
      {(home / "Documents" / ".." / "Documents").string(), home / "Documents"},
      {(home / "ends in blank ").string(), home / "ends in blank "},
      {"~/ends in blank ", home / "ends in blank "},
      {"/", "/"},
      {"//", "/"},
  };
  for (const auto& [text, folder] : cases) EXPECT_EQ(listed(text).path, folder.string()) << "[" << text << "]";
  EXPECT_EQ(listed("/").parent, std::nullopt);

  env.set("HOME", std::nullopt);
  EXPECT_EQ(listed("~").path, "/");
  EXPECT_EQ(expand_home("~user/x"), "~user/x");
}

TEST(FolderListing, Refusals) {
  TempDir dir;
  std::ofstream(dir / "file") << "x";
  // The text with the NUL is given its length of 9, since a plain literal would end at "/tmp",
  // which is a real folder and would be listed.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {(dir / "file").string(), "フォルダではありません: " + (dir / "file").string()},
      {(dir / "missing").string(), "フォルダではありません: " + (dir / "missing").string()},
      {std::string("/tmp\0/etc", 9), "フォルダではありません: "},
  };
  for (const auto& c : cases) {
    const auto listing = list_dir(c.text);
    ASSERT_FALSE(listing.ok()) << c.text;
    EXPECT_TRUE(listing.error().starts_with(c.message)) << listing.error();
  }
  if (::getuid() == 0) return;  // root lists any folder
  fs::create_directory(dir / "closed");
  // Asking for the folder's type needs no permission on the folder itself, so that check passes
  // and opening it is what fails.
  fs::permissions(dir / "closed", fs::perms::none);
  const auto closed = list_dir((dir / "closed").string());
  ASSERT_FALSE(closed.ok());
  EXPECT_TRUE(closed.error().starts_with("フォルダを開けません: ")) << closed.error();
}

TEST(RealPath, CanonicalOrTheTextAsGiven) {
  TempDir dir;
  fs::create_directory(dir / "real");
  fs::create_directory_symlink(dir / "real", dir / "link");
  ScopedEnv env;
  env.set("HOME", dir.path().string());
  // Text that resolves to nothing returns with its blanks intact, whereas " ~/link " is trimmed,
  // expanded and followed to "real". The empty text means home.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/tmp", "/tmp"},
      {(dir / "link").string(), (dir / "real").string()},
      {" ~/link ", (dir / "real").string()},
      {"  /no/such/folder  ", "  /no/such/folder  "},
      {"", dir.path().string()},
      {std::string("/tmp\0x", 6), std::string("/tmp\0x", 6)},
  };
  for (const auto& [text, result] : cases) EXPECT_EQ(real_path(text), result) << "[" << text << "]";
}

TEST(ToolCheck, PlainNamesInTheUsualFolders) {
  TempDir home;
  fs::create_directories(home / ".local" / "bin");
  // An empty file without an execute bit is enough, as only the file type is tested.
  std::ofstream(home / ".local" / "bin" / "mytool") << "";
  fs::create_directory(home / "bin");
  fs::create_directory(home / "bin" / "folder-tool");
  ScopedEnv env;
  // An empty PATH adds no folders, so "sh" must come from the fixed system folders.
  env.set("PATH", "");
  env.set("HOME", home.path().string());
  // "../bin/sh" would name a real file from /usr/bin, but its dots and slashes are refused before
  // any lookup. "folder-tool" passes the name check and fails for being a folder.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"sh", true},       {"mytool", true},     {"folder-tool", false}, {"no-such-tool-here", false},
      {"../bin/sh", false}, {"", false},        {"node.js", false},     {"s h", false},
  };
  for (const auto& [name, installed] : cases) EXPECT_EQ(tool_installed(name), installed) << name;
  env.set("HOME", std::nullopt);
  EXPECT_FALSE(tool_installed("mytool"));
}

}  // namespace
}  // namespace ormavel::files

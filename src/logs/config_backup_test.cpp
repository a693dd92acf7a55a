/*
 * Exercises the backup and export functions against real temporary folders, checking both the
 * returned outcome and what is left on disk. Backup tests pass the clock in through at_ms, so file
 * names and pruning order are fixed by the test. Export tests hand over the download folder
 * directly, which keeps them independent of the user's environment.
 */
#include "logs/config_backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "logs/testing/fixtures.h"

namespace ormavel::logs {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::system_clock;
using testing::mode_of;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Sorted because directory_iterator has no defined order; the expected lists below are therefore
// written in byte order, where a space comes before "." and "." before digits.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

system_clock::time_point at_ms(long long ms) { return system_clock::time_point(milliseconds(ms)); }

TEST(ConfigBackup, WritesTimestampedAndLatestCopies) {
  TempDir data;
  // 999999999999 has only 12 digits, so the expected name gains one leading zero. Padding keeps
  // name order equal to time order for stamps of up to 13 digits.
  auto path = write_config_backup(data.path() / "deep", "{\"a\": 1}", at_ms(999'999'999'999));
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_EQ(path.value(), data.path() / "deep" / "backups" / "config-0999999999999.json");
  EXPECT_EQ(read_file(path.value()), "{\"a\": 1}");
  EXPECT_EQ(read_file(data.path() / "deep" / "backups" / "config-latest.json"), "{\"a\": 1}");
  // A clock before the epoch counts as 0; no temporary file stays behind.
  auto early = write_config_backup(data.path() / "deep", "x", at_ms(-5));
  ASSERT_TRUE(early.ok());
  EXPECT_EQ(names_in(data.path() / "deep" / "backups"),
            (std::vector<std::string>{"config-0000000000000.json", "config-0999999999999.json", "config-latest.json"}));
  // The latest copy follows the order of writing, not the time stamp: this second backup is
  // stamped 0, older than the first, and still replaces it.
  EXPECT_EQ(read_file(data.path() / "deep" / "backups" / "config-latest.json"), "x");
}

TEST(ConfigBackup, KeepsTheNewestThirtyAndTouchesNothingElse) {
  TempDir data;
  const fs::path dir = data.path() / "backups";
  // This name matches the backup pattern without any digits. Since "." sorts before "0", it is the
  // first to go once there are more than 30 regular backup files.
  write_file(dir / "config-.json", "sorts first");
  write_file(dir / "notes.txt", "mine");
  fs::create_directories(dir / "config-x.json");
  // The target is never created, so this is a dangling link with a backup's name and a very old
  // stamp. It must neither be deleted nor count towards the 30.
  fs::create_symlink(data.path() / "elsewhere", dir / "config-0000000000001.json");
  const long long first = 1'700'000'000'000;
  for (long long i = 0; i < 30; ++i) ASSERT_TRUE(write_config_backup(data.path(), "b", at_ms(first + i)).ok());

  const auto names = names_in(dir);
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.starts_with("config-17"); }), 30);
  EXPECT_FALSE(fs::exists(dir / "config-.json"));  // 30 + 1: the oldest name went
  // symlink_status looks at the entry itself; fs::exists would follow the dangling link and report
  // it as gone.
  for (const char* kept : {"notes.txt", "config-x.json", "config-0000000000001.json", "config-latest.json"})
    EXPECT_TRUE(fs::symlink_status(dir / kept).type() != fs::file_type::not_found) << kept;

  // A 31st numbered backup makes the one stamped 1700000000000 the oldest, so it is removed while
  // the one ending in 030 appears.
  ASSERT_TRUE(write_config_backup(data.path(), "b", at_ms(first + 30)).ok());
  EXPECT_FALSE(fs::exists(dir / ("config-" + std::to_string(first) + ".json")));
  EXPECT_TRUE(fs::exists(dir / ("config-" + std::to_string(first + 30) + ".json")));
  EXPECT_TRUE(fs::is_directory(dir / "config-x.json"));
}

TEST(ConfigBackup, BackupDirCreatesTheFolderAndReportsWhatStopsIt) {
  TempDir data;
  auto dir = backup_dir(data.path() / "a" / "b");
  ASSERT_TRUE(dir.ok());
  EXPECT_TRUE(fs::is_directory(dir.value().path));
  write_file(data.path() / "file", "not a folder");
  // A regular file stands where the data folder should be, so no backups folder can be created
  // below it, and the error must carry the prefix for that step.
  auto blocked = write_config_backup(data.path() / "file", "x", at_ms(1));
  ASSERT_FALSE(blocked.ok());
  EXPECT_TRUE(blocked.error().starts_with("バックアップフォルダ作成失敗: ")) << blocked.error();
}

TEST(ConfigBackup, OnlyTheUserMayReadBackups) {
  TempDir data;
  const fs::path dir = data.path() / "backups";
  // Made by an earlier version, readable by everyone: narrowed by the next backup.
  write_file(dir / "config-1700000000000.json", "{\"session\": \"older\"}");
  fs::permissions(dir, static_cast<fs::perms>(0755));
  fs::permissions(dir / "config-1700000000000.json", static_cast<fs::perms>(0644));
  auto path = write_config_backup(data.path(), "{\"session\": \"saved\"}", at_ms(1'700'000'000'001));
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_EQ(mode_of(dir), 0700u);
  // The copy that was already there is checked along with the two new files, so one backup has to
  // narrow the whole set and not just what it writes.
  for (const char* name : {"config-1700000000000.json", "config-1700000000001.json", "config-latest.json"})
    EXPECT_EQ(mode_of(dir / name), 0600u) << name;
}

TEST(ConfigBackup, RefusesALinkInPlaceOfTheFolder) {
  TempDir data;
  TempDir outside;
  fs::create_directory_symlink(outside.path(), data.path() / "backups");
  const auto written = write_config_backup(data.path(), "{\"session\": \"saved\"}", at_ms(1));
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), "バックアップフォルダ作成失敗: 「backups」はシンボリックリンクです（リンク先は使いません）");
  EXPECT_FALSE(backup_dir(data.path()).ok());
  // The refusal has to come before the first write; a backup that failed only afterwards would
  // already have left the session in the linked folder.
  EXPECT_TRUE(fs::is_empty(outside.path()));
}

TEST(ConfigExport, NamesTheFileAfterTheLastComponent) {
  // A name without an extension gains .json, and ".json" counts as having none, hence
  // ".json.json". Another extension is kept, and a name that is not valid UTF-8 is replaced by the
  // default. The last case gives its length because a plain literal would end at the NUL and be
  // read as the valid name "a".
  const struct {
    std::string_view name;
    const char* written;  // nullptr: rejected
  } cases[] = {
      {"ormavel-settings-20260101.json", "ormavel-settings-20260101.json"},
      {"a/b/settings.json", "settings.json"},
      {"report", "report.json"},
      {"x.tar.gz", "x.tar.gz"},
      {".json", ".json.json"},
      {"a/b/", "b.json"},
      {"bad\xff.json", "ormavel-settings.json"},
      {"", nullptr},
      {".", nullptr},
      {"..", nullptr},
      {"a/..", nullptr},
      {"/", nullptr},
      {std::string_view("a\0b", 3), nullptr},
  };
  for (const auto& c : cases) {
    // A new folder for each case keeps names from clashing, so no numbered name can appear and the
    // listing must hold exactly the one file.
    TempDir downloads;
    auto path = export_config_file(c.name, "{}", downloads.path());
    if (!c.written) {
      ASSERT_FALSE(path.ok()) << c.name;
      EXPECT_EQ(path.error(), "ファイル名が正しくありません");
      EXPECT_TRUE(names_in(downloads.path()).empty()) << c.name;
      continue;
    }
    ASSERT_TRUE(path.ok()) << c.name << ": " << path.error();
    EXPECT_EQ(path.value(), downloads.path() / c.written);
    EXPECT_EQ(names_in(downloads.path()), std::vector<std::string>{c.written}) << c.name;
    EXPECT_EQ(read_file(path.value()), "{}");
  }
}

TEST(ConfigExport, NumbersClashesAndNeverWritesThroughALink) {
  TempDir downloads;
  TempDir outside;
  // The link occupies the name although its target does not exist. A check that follows links
  // would call s.json free and create target.json outside, so the first export has to move on to
  // "s (2).json".
  fs::create_symlink(outside.path() / "target.json", downloads.path() / "s.json");  // dangling
  for (const char* text : {"one", "two", "three"}) ASSERT_TRUE(export_config_file("s.json", text, downloads.path()).ok());
  EXPECT_EQ(names_in(downloads.path()), (std::vector<std::string>{"s (2).json", "s (3).json", "s (4).json", "s.json"}));
  EXPECT_TRUE(names_in(outside.path()).empty());
  EXPECT_EQ(read_file(downloads.path() / "s (2).json"), "one");
  EXPECT_EQ(read_file(downloads.path() / "s (4).json"), "three");

  // Without the link the first export gets the plain name and numbering starts at 2 for the
  // second.
  TempDir plain;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(export_config_file("s.json", "x", plain.path()).ok());
  EXPECT_EQ(names_in(plain.path()), (std::vector<std::string>{"s (2).json", "s (3).json", "s.json"}));
}

TEST(ConfigExport, ReportsAMissingDownloadFolder) {
  TempDir home;
  // The export does not create the folder itself; making it is left to download_dir, so a path
  // that does not exist is an error here.
  auto missing = export_config_file("s.json", "x", home.path() / "Downloads");
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.error().starts_with("ダウンロードフォルダが見つかりません: ")) << missing.error();
  auto no_lookup = export_config_file("s.json", "x", Outcome<fs::path>::fail("HOME が設定されていません"));
  ASSERT_FALSE(no_lookup.ok());
  EXPECT_EQ(no_lookup.error(), "ダウンロードフォルダが見つかりません: HOME が設定されていません");
}

}  // namespace
}  // namespace ormavel::logs

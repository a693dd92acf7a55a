/*
 * Exercises the terminal log's store against real files in a temporary data folder. Each test
 * appends, ages or plants files, then reads back the bytes, modes, links and returned messages, so
 * what is checked is the state on disk and not just the return value. Names, permissions, refused
 * links, failed writes and the daily limit are tested through append_log; sweeping, measuring and
 * clearing then run on folders that mix its day files with ones it must leave alone. No order
 * between tests matters, as gtest builds a new fixture, with its own data folder, for each.
 */
#include "logs/log_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>

#include "logs/file_io.h"
#include "logs/testing/fixtures.h"

namespace ormavel::logs {
namespace {

namespace fs = std::filesystem;
using std::chrono::hours;
using testing::mode_of;
using testing::read_file;
using testing::TempDir;
using testing::with_file_size_limit;
using testing::write_file;

// root() is only a path: nothing creates the folder until a test or the store does, which lets
// tests start from a missing, linked or old-style log folder.
class LogStoreTest : public ::testing::Test {
 protected:
  TempDir data;
  fs::path root() const { return data.path() / "logs.noindex"; }

  // Uses the default day limit, so tests of the limit call append_log themselves. A failed ASSERT
  // here leaves only this helper, not the test that called it.
  void append(std::string_view profile, std::string_view day, std::string_view text) {
    ASSERT_EQ(append_log(data.path(), profile, day, text), std::nullopt);
  }

  /// Every file under the data folder, as paths relative to it.
  std::vector<std::string> files() const {
    std::vector<std::string> found;
    // The iterator does not enter linked folders by default, so files outside that are reached
    // through a link are not counted as the log's.
    for (const auto& entry : fs::recursive_directory_iterator(data.path()))
      if (!entry.is_directory()) found.push_back(fs::relative(entry.path(), data.path()).string());
    // Directory order is unspecified; sorting by bytes lets the tests compare whole lists, with
    // Japanese names after the ASCII ones.
    std::sort(found.begin(), found.end());
    return found;
  }

  // Sets the modification time, which is what the sweep goes by; the day in a file's name plays no
  // part.
  static void age(const fs::path& file, hours by) {
    fs::last_write_time(file, fs::file_time_type::clock::now() - by);
  }
};

TEST_F(LogStoreTest, AppendsFlushesInOrderPerProfileAndDay) {
  append("Default", "2026-03-07", "[09:15:38] $ make\n");
  append("Default", "2026-03-07", "[09:15:41] done\n");
  append("Default", "2026-03-08", "[00:00:01] next day\n");
  append("Work", "2026-03-07", "[10:00:00] other profile\n");
  append("Default", "2026-03-07", "");  // nothing, not even a folder
  append("Empty", "2026-03-07", "");

  EXPECT_EQ(read_file(root() / "Default" / "2026-03-07.log"), "[09:15:38] $ make\n[09:15:41] done\n");
  EXPECT_EQ(read_file(root() / "Default" / "2026-03-08.log"), "[00:00:01] next day\n");
  EXPECT_EQ(read_file(root() / "Work" / "2026-03-07.log"), "[10:00:00] other profile\n");
  EXPECT_FALSE(fs::exists(root() / "Empty"));
}

TEST_F(LogStoreTest, OutsideNamesNeverLeaveTheLogFolder) {
  const std::string long_name(70, 'p');
  append("../x", "../../escape", "one");
  append("", "", "two");
  append("a/b:c", "2026/03/07", "three");
  append("...", "..", "four");
  append(long_name, "2026-03-07", "five");
  append("日本語 プロファイル", "2026-03-07", "six");
  // Six appends make five files: the empty name and the one of dots alone both become "terminal",
  // for profile and day alike, so their texts share a file. Separators inside a name turn into
  // underscores, leading dots and slashes go, and 70 letters are cut to 64.
  EXPECT_EQ(files(), (std::vector<std::string>{
                         "logs.noindex/a_b_c/2026_03_07.log",
                         "logs.noindex/" + std::string(64, 'p') + "/2026-03-07.log",
                         "logs.noindex/terminal/terminal.log",
                         "logs.noindex/x/escape.log",
                         "logs.noindex/日本語_プロファイル/2026-03-07.log",
                     }));
  EXPECT_EQ(read_file(root() / "terminal" / "terminal.log"), "twofour");

  // 64 four-byte characters make a 256-byte name, longer than a file name may be: the append
  // fails with a message and writes nothing anywhere.
  std::string emoji;
  // The cut at 64 counts characters, not bytes, so this name passes it whole and it is the file
  // system that refuses it.
  for (int i = 0; i < 64; ++i) emoji += "😀";
  const auto failed = append_log(data.path(), emoji, "2026-03-07", "seven");
  ASSERT_TRUE(failed);
  EXPECT_TRUE(failed->starts_with("ログのフォルダ作成失敗: ")) << *failed;
  EXPECT_EQ(files().size(), 5u);
}

TEST_F(LogStoreTest, FailuresNameTheStep) {
  write_file(root() / "Blocked", "a file where the profile folder would be");
  const auto folder = append_log(data.path(), "Blocked", "2026-03-07", "x");
  ASSERT_TRUE(folder);
  // Only the start is compared, since the cause after it is the system's own text.
  EXPECT_TRUE(folder->starts_with("ログのフォルダ作成失敗: ")) << *folder;

  fs::create_directories(root() / "Default" / "2026-03-07.log");  // a folder where the day file would be
  const auto open = append_log(data.path(), "Default", "2026-03-07", "x");
  ASSERT_TRUE(open);
  EXPECT_TRUE(open->starts_with("ログを開けません: ")) << *open;
}

TEST_F(LogStoreTest, OnlyTheUserMayReadTheLog) {
  const fs::path profile = root() / "Default";
  const fs::path day = profile / "2026-03-07.log";
  append("Default", "2026-03-07", "[09:00:00] secret output\n");
  EXPECT_EQ(mode_of(root()), 0700u);
  EXPECT_EQ(mode_of(profile), 0700u);
  EXPECT_EQ(mode_of(day), 0600u);

  // Made by an earlier version, readable by everyone: narrowed on the next append.
  for (const auto& [path, wide] : {std::pair{root(), 0755}, {profile, 0775}, {day, 0644}})
    fs::permissions(path, static_cast<fs::perms>(wide));
  // The folders and the file already exist here, so modes given at creation would change nothing:
  // the append has to narrow all three itself.
  append("Default", "2026-03-07", "[09:00:01] more output\n");
  EXPECT_EQ(mode_of(root()), 0700u);
  EXPECT_EQ(mode_of(profile), 0700u);
  EXPECT_EQ(mode_of(day), 0600u);
}

TEST_F(LogStoreTest, RefusesLinksInPlaceOfItsFoldersAndFiles) {
  TempDir outside;
  write_file(outside.path() / "target.log", "not the log's\n");
  struct Case {
    fs::path link;
    fs::path to;
    std::string failure;
  };
  // One case for each level of the path. The messages are compared whole, as the text after the
  // step names the link that was refused.
  const std::vector<Case> cases = {
      {root(), outside.path(), "logs のフォルダ作成失敗: 「logs.noindex」はシンボリックリンクです（リンク先は使いません）"},
      {root() / "Default", outside.path(), "ログのフォルダ作成失敗: 「Default」はシンボリックリンクです（リンク先は使いません）"},
      {root() / "Default" / "2026-03-07.log", outside.path() / "target.log",
       "ログを開けません: 「2026-03-07.log」はシンボリックリンクです（リンク先は使いません）"},
  };
  for (const Case& c : cases) {
    // Makes real folders above the link, so that the refusal can come only from the level under
    // test. Removing the link afterwards takes away the link and not its target, which clears the
    // way for the next case.
    fs::create_directories(c.link.parent_path());
    fs::create_symlink(c.to, c.link);
    EXPECT_EQ(append_log(data.path(), "Default", "2026-03-07", "[09:00:00] line\n"), c.failure);
    fs::remove(c.link);
  }
  EXPECT_EQ(read_file(outside.path() / "target.log"), "not the log's\n");
  // The one entry is target.log: no folder or day file was created through the links.
  EXPECT_EQ(std::distance(fs::directory_iterator(outside.path()), fs::directory_iterator()), 1);

  // A link with the old folder's name is not moved into place either.
  fs::remove_all(root());
  fs::create_directory_symlink(outside.path(), data.path() / "logs");
  // With logs.noindex gone, the old name is looked at again. It is examined without following
  // links, so it does not count as a folder, is not renamed, and a new logs.noindex is made beside
  // it.
  append("Default", "2026-03-07", "[09:00:00] line\n");
  EXPECT_TRUE(fs::is_symlink(data.path() / "logs"));
  EXPECT_EQ(read_file(root() / "Default" / "2026-03-07.log"), "[09:00:00] line\n");
}

TEST_F(LogStoreTest, AFullDiskLeavesNoPartOfABatch) {
  const std::string before = "[09:00:00] written before the disk filled\n";
  append("Default", "2026-03-07", before);
  std::string batch;
  for (int i = 0; i < 300; ++i) batch += "[09:00:01] line " + std::to_string(i) + " of a batch\n";
  ASSERT_GT(before.size() + batch.size(), 4096u);  // the write stops part way through the batch

  // The first 42 bytes are in the file already, so 4054 bytes of the 9190-byte batch fit before
  // the write fails; those must be cut off again. A success would come back as "written" and show
  // up in the comparison.
  const std::string failed = with_file_size_limit(4096, [&] {
    return append_log(data.path(), "Default", "2026-03-07", batch).value_or("written");
  });
  EXPECT_EQ(failed, "ログを書けません: " + errno_text(EFBIG));
  EXPECT_EQ(read_file(root() / "Default" / "2026-03-07.log"), before);
}

TEST_F(LogStoreTest, ADayPastItsLimitEndsWithOneLineSayingSoAndTakesNoMore) {
  const std::string line = "[09:00:00] 0123456789\n";  // 22 bytes
  // Every call through this helper has a limit of 100 bytes.
  const auto log = [&](const char* profile, const char* day, std::string_view text) {
    return append_log(data.path(), profile, day, text, 100);
  };
  for (int i = 0; i < 3; ++i) ASSERT_EQ(log("Default", "2026-03-07", line), std::nullopt);
  // A batch that ends inside a line (80 bytes now), then one that would pass 100 bytes: the
  // limit line takes its place, on a line of its own, and nothing more is written that day.
  ASSERT_EQ(log("Default", "2026-03-07", "[09:00:01] cut"), std::nullopt);
  // 80 + 27 = 107 bytes, so the first text brings the limit line. The "x" would have fitted at 81
  // but comes too late. Dropped text still reports no failure.
  for (const char* more : {"[09:00:02] too much to fit\n", "x", "[09:00:03] more\n"})
    EXPECT_EQ(log("Default", "2026-03-07", more), std::nullopt) << more;
  EXPECT_EQ(read_file(root() / "Default" / "2026-03-07.log"), line + line + line + "[09:00:01] cut\n" + std::string(kLogDayLimitLine));

  // Another day and another profile are logged as before; a batch larger than the limit at once leaves the line alone.
  EXPECT_EQ(log("Default", "2026-03-08", line), std::nullopt);
  // These 150 bytes hold no line break, so there is no whole line to keep from them.
  EXPECT_EQ(log("Work", "2026-03-07", std::string(150, 'w')), std::nullopt);
  EXPECT_EQ(log("Work", "2026-03-07", "w"), std::nullopt);
  EXPECT_EQ(read_file(root() / "Default" / "2026-03-08.log"), line);
  EXPECT_EQ(read_file(root() / "Work" / "2026-03-07.log"), kLogDayLimitLine);

  // Under a limit far above the line, a small batch after it would still fit: it is dropped all the same.
  const std::string big(700, 'b');
  // The second text would make 1402 bytes, so the limit line follows the first: 701 + 167 = 868.
  // The small text would bring that to only 885, so the file's size alone cannot tell that the day
  // has ended.
  for (const std::string& text : {big + "\n", big + "\n", std::string("[09:00:04] small\n"), big + "\n"})
    EXPECT_EQ(append_log(data.path(), "Roomy", "2026-03-07", text, 1000), std::nullopt);
  EXPECT_EQ(read_file(root() / "Roomy" / "2026-03-07.log"), big + "\n" + std::string(kLogDayLimitLine));

  // A batch of many lines crossing the limit keeps the whole lines that fit, so the day is not cut short by the batch's size.
  std::string lines;
  for (int i = 0; i < 10; ++i) lines += line;  // 220 bytes, ten lines
  EXPECT_EQ(log("Batched", "2026-03-07", line), std::nullopt);
  // 22 bytes are there already. Three more lines make 88 and a fourth would make 110, so three of
  // the ten are kept, giving four in all before the limit line.
  EXPECT_EQ(log("Batched", "2026-03-07", lines), std::nullopt);
  EXPECT_EQ(log("Batched", "2026-03-07", line), std::nullopt);
  EXPECT_EQ(read_file(root() / "Batched" / "2026-03-07.log"), line + line + line + line + std::string(kLogDayLimitLine));
}

TEST_F(LogStoreTest, MovesTheOldFolderOnceAndLeavesItWhenBothExist) {
  write_file(data.path() / "logs" / "Default" / "2026-01-01.log", "old\n");
  append("Default", "2026-01-01", "new\n");
  EXPECT_FALSE(fs::exists(data.path() / "logs"));
  EXPECT_EQ(read_file(root() / "Default" / "2026-01-01.log"), "old\nnew\n");

  // Now logs.noindex exists, so the old folder is neither moved nor merged, even though it holds a
  // profile the new one lacks.
  write_file(data.path() / "logs" / "Other" / "2026-01-02.log", "left alone\n");
  append("Default", "2026-01-01", "more\n");
  EXPECT_EQ(read_file(data.path() / "logs" / "Other" / "2026-01-02.log"), "left alone\n");
  EXPECT_FALSE(fs::exists(root() / "Other"));
}

TEST_F(LogStoreTest, SweepsDayFilesByAge) {
  write_file(root() / "A" / "old.log", "x");
  write_file(root() / "A" / "new.log", "x");
  write_file(root() / "A" / "old.LOG", "x");
  write_file(root() / "A" / "old.txt", "x");
  write_file(root() / "B" / "old.log", "x");
  write_file(root() / "root-old.log", "x");
  write_file(root() / "A" / "deeper" / "old.log", "x");
  // Everything here is old enough to go; what saves a file is its place or its ending. Only a
  // lower-case .log directly inside a profile folder is swept.
  for (const char* f : {"A/old.log", "A/old.LOG", "A/old.txt", "B/old.log", "root-old.log", "A/deeper/old.log"})
    age(root() / f, hours(25));
  // 25 and 23 hours lie on either side of the one-day cutoff, with an hour to spare for the time
  // the test takes.
  age(root() / "A" / "new.log", hours(23));

  const auto now = std::chrono::system_clock::now();
  auto none = sweep_logs(data.path(), 0, now);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none.value(), 0u);
  EXPECT_TRUE(fs::exists(root() / "A" / "old.log"));

  auto swept = sweep_logs(data.path(), 1, now);
  ASSERT_TRUE(swept.ok());
  EXPECT_EQ(swept.value(), 2u);
  EXPECT_FALSE(fs::exists(root() / "A" / "old.log"));
  EXPECT_FALSE(fs::exists(root() / "B" / "old.log"));
  EXPECT_TRUE(fs::is_directory(root() / "B"));  // empty profile folders stay
  for (const char* kept : {"A/new.log", "A/old.LOG", "A/old.txt", "root-old.log", "A/deeper/old.log"})
    EXPECT_TRUE(fs::exists(root() / kept)) << kept;

  // So many days overflow a 64-bit count of microseconds. A cutoff that wrapped round could land
  // after new.log and delete it.
  auto far = sweep_logs(data.path(), 4'294'967'295u, now);  // a cutoff long before any file
  ASSERT_TRUE(far.ok());
  EXPECT_EQ(far.value(), 0u);
}

TEST_F(LogStoreTest, SweepStaysOutOfLinkedFolders) {
  TempDir outside;
  write_file(outside.path() / "keep.log", "x");
  // Old enough to be swept by age, so only the refusal to enter the link keeps it.
  age(outside.path() / "keep.log", hours(48));
  fs::create_directories(root());
  fs::create_directory_symlink(outside.path(), root() / "linked");
  auto swept = sweep_logs(data.path(), 1, std::chrono::system_clock::now());
  ASSERT_TRUE(swept.ok());
  EXPECT_EQ(swept.value(), 0u);
  EXPECT_TRUE(fs::exists(outside.path() / "keep.log"));
}

TEST_F(LogStoreTest, MeasuresUsageLargestProfileFirst) {
  auto empty = log_usage(data.path());
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty.value().total_bytes, 0u);
  EXPECT_EQ(empty.value().file_count, 0u);
  EXPECT_TRUE(empty.value().profiles.empty());
  // The folder's path is reported even when nothing has been logged.
  EXPECT_EQ(empty.value().dir, root().string());

  append("Small", "2026-03-07", "12345");
  append("Big", "2026-03-07", std::string(100, 'x'));
  append("Big", "2026-03-08", std::string(50, 'x'));
  append("Tie", "2026-03-07", "abcde");
  write_file(root() / "NoDays" / "notes.txt", "not a day file");
  write_file(root() / "loose.log", "not in a profile folder");

  auto usage = log_usage(data.path());
  ASSERT_TRUE(usage.ok());
  // 5 + 100 + 50 + 5 bytes in four day files; the text file and the loose log add nothing, and a
  // folder without day files is not listed as a profile.
  EXPECT_EQ(usage.value().total_bytes, 160u);
  EXPECT_EQ(usage.value().file_count, 4u);
  ASSERT_EQ(usage.value().profiles.size(), 3u);
  EXPECT_EQ(usage.value().profiles[0].name, "Big");
  EXPECT_EQ(usage.value().profiles[0].bytes, 150u);
  EXPECT_EQ(usage.value().profiles[0].days, 2u);
  // Small and Tie are equal in size, so only their bytes are checked and not which comes first.
  EXPECT_EQ(usage.value().profiles[1].bytes, 5u);
  EXPECT_EQ(usage.value().profiles[2].bytes, 5u);
}

TEST_F(LogStoreTest, ClearDeletesProfileFoldersOnly) {
  append("A", "2026-03-07", "x");
  append("B", "2026-03-07", "x");
  write_file(root() / "B" / "sub" / "deep.txt", "x");
  write_file(root() / "loose.txt", "stays");
  auto cleared = clear_logs(data.path());
  ASSERT_TRUE(cleared.ok());
  // Counts folders, not files: B goes as one, together with the nested folder the store did not
  // make.
  EXPECT_EQ(cleared.value(), 2u);
  EXPECT_EQ(files(), std::vector<std::string>{"logs.noindex/loose.txt"});
  append("A", "2026-03-07", "after\n");  // folders come back on the next append
  EXPECT_EQ(read_file(root() / "A" / "2026-03-07.log"), "after\n");
}

}  // namespace
}  // namespace ormavel::logs

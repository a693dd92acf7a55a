/*
 * Drives the snapshot store on a temporary data folder of each test's own, and checks both what
 * the calls return and what is left on disk. The fixture's load expects success, since an unusable
 * key or unreadable snapshot gives empty text rather than a failure; names lists the store's
 * folder so that leftover temporary files show up. The cases cover replacing, unusable keys,
 * failed saves, file modes, links, sweeping and the move of an old folder.
 */
#include "logs/screen_store.h"

#include <gtest/gtest.h>

#include "logs/file_io.h"
#include "logs/testing/fixtures.h"

namespace ormavel::logs {
namespace {

namespace fs = std::filesystem;
using testing::mode_of;
using testing::read_file;
using testing::TempDir;
using testing::with_file_size_limit;
using testing::write_file;

class ScreenStoreTest : public ::testing::Test {
 protected:
  TempDir data;
  fs::path dir() const { return data.path() / "screens.noindex"; }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir())) found.push_back(entry.path().filename());
    // Directory order is unspecified, so the names are sorted before they are compared.
    std::sort(found.begin(), found.end());
    return found;
  }
  std::string load(std::string_view key) const {
    auto text = load_screen(data.path(), key);
    EXPECT_TRUE(text.ok());
    return text.ok() ? text.value() : "";
  }
};

TEST_F(ScreenStoreTest, SavesReplacesAndLoadsByteForByte) {
  // Carriage returns, escape codes and multi-byte text must come back unchanged.
  const std::string screen = "$ ls\r\n\x1b[01;34mdir\x1b[0m  file\r\n日本語\r\n";
  ASSERT_EQ(save_screen(data.path(), "3F2504E0-4F89", "first"), std::nullopt);
  ASSERT_EQ(save_screen(data.path(), "3F2504E0-4F89", screen), std::nullopt);
  EXPECT_EQ(load("3F2504E0-4F89"), screen);
  EXPECT_EQ(names(), std::vector<std::string>{"3F2504E0-4F89.txt"});  // no temporary file left
  EXPECT_EQ(load("never-saved"), "");
}

TEST_F(ScreenStoreTest, KeysNeverLeaveTheSnapshotFolder) {
  ASSERT_EQ(save_screen(data.path(), "abc/../def", "x"), std::nullopt);
  EXPECT_EQ(names(), std::vector<std::string>{"abcdef.txt"});
  EXPECT_EQ(load("abc/../def"), "x");

  // screen_key refuses all four: nothing is left of the first three, and the last is one character
  // over 128.
  for (const std::string& bad : std::vector<std::string>{"...", "日本語", "", std::string(129, 'k')}) {
    EXPECT_EQ(save_screen(data.path(), bad, "x"), "印が使えません") << bad;
    EXPECT_EQ(load(bad), "") << bad;
    EXPECT_EQ(forget_screen(data.path(), bad), std::nullopt) << bad;
  }
  EXPECT_EQ(save_screen(data.path(), std::string(128, 'k'), "x"), std::nullopt);
  // abcdef.txt and the file of the 128-character key; the refused keys added none.
  EXPECT_EQ(names().size(), 2u);
}

TEST_F(ScreenStoreTest, UnreadableSnapshotsLoadAsEmpty) {
  write_file(dir() / "latin1.txt", "caf\xe9");
  EXPECT_EQ(load("latin1"), "");
  // A folder opens for reading, but reading from it fails, which also counts as no snapshot.
  fs::create_directories(dir() / "folder.txt");
  EXPECT_EQ(load("folder"), "");
}

TEST_F(ScreenStoreTest, FailedSavesKeepThePreviousSnapshotAndLeaveNothingBehind) {
  ASSERT_EQ(save_screen(data.path(), "k", "previous"), std::nullopt);
  // The 4096 bytes do not fit under the 1024-byte limit, so the save fails before its rename;
  // "saved" would show an unexpected success.
  const std::string full = with_file_size_limit(1024, [&] {
    return save_screen(data.path(), "k", std::string(4096, 'x')).value_or("saved");
  });
  EXPECT_EQ(full, "画面の控えの書き込み失敗: " + errno_text(EFBIG));
  EXPECT_EQ(load("k"), "previous");

  fs::create_directories(dir() / "m.txt" / "blocker");  // the snapshot's name is taken by a folder
  const auto replace = save_screen(data.path(), "m", "next");
  ASSERT_TRUE(replace);
  EXPECT_TRUE(replace->starts_with("画面の控えの置き換え失敗: ")) << *replace;
  // The failed saves removed their temporary files; m.txt here is the folder.
  EXPECT_EQ(names(), (std::vector<std::string>{"k.txt", "m.txt"}));
}

TEST_F(ScreenStoreTest, OnlyTheUserMayReadSnapshots) {
  ASSERT_EQ(save_screen(data.path(), "k", "secret screen"), std::nullopt);
  EXPECT_EQ(mode_of(dir()), 0700u);
  EXPECT_EQ(mode_of(dir() / "k.txt"), 0600u);

  // Made by an earlier version, readable by everyone: narrowed when next opened.
  fs::permissions(dir(), static_cast<fs::perms>(0755));
  fs::permissions(dir() / "k.txt", static_cast<fs::perms>(0644));
  // Loading alone must narrow both the folder and the file.
  EXPECT_EQ(load("k"), "secret screen");
  EXPECT_EQ(mode_of(dir()), 0700u);
  EXPECT_EQ(mode_of(dir() / "k.txt"), 0600u);
}

TEST_F(ScreenStoreTest, NeverWritesOrReadsThroughALink) {
  TempDir outside;
  const fs::path target = outside.path() / "target";
  write_file(target, "not a snapshot");
  fs::create_directories(dir());
  fs::create_symlink(target, dir() / "k.tmp");  // the temporary name earlier versions used
  ASSERT_EQ(save_screen(data.path(), "k", "the screen"), std::nullopt);
  EXPECT_EQ(read_file(target), "not a snapshot");
  EXPECT_EQ(load("k"), "the screen");

  fs::create_symlink(target, dir() / "j.txt");
  EXPECT_EQ(load("j"), "");  // not the link's target
  // The rename replaces the link itself, so the target keeps its text.
  ASSERT_EQ(save_screen(data.path(), "j", "replaces the link"), std::nullopt);
  EXPECT_EQ(read_file(target), "not a snapshot");
  EXPECT_FALSE(fs::is_symlink(dir() / "j.txt"));

  // Now the store's folder is itself a link, and the save must fail before creating anything
  // behind it.
  fs::remove_all(dir());
  fs::create_directory_symlink(outside.path(), dir());
  EXPECT_EQ(save_screen(data.path(), "k", "x"),
            "screens のフォルダ作成失敗: 「screens.noindex」はシンボリックリンクです（リンク先は使いません）");
  // The one entry is target: nothing was written through the link.
  EXPECT_EQ(std::distance(fs::directory_iterator(outside.path()), fs::directory_iterator()), 1);
}

TEST_F(ScreenStoreTest, ForgetAndSweepTouchOnlySnapshots) {
  for (const char* name : {"a.txt", "b.txt", "c.txt", "c.tmp", "notes", "x.y.txt"}) write_file(dir() / name, "s");
  ASSERT_EQ(forget_screen(data.path(), "b"), std::nullopt);
  ASSERT_EQ(forget_screen(data.path(), "b"), std::nullopt);  // already gone: still fine
  auto swept = sweep_screens(data.path(), {"a", "b"});
  ASSERT_TRUE(swept.ok());
  EXPECT_EQ(swept.value(), 2u);  // c.txt and x.y.txt, whose stem can never be a key
  EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "c.tmp", "notes"}));
  // With no keys to keep, a.txt goes too; c.tmp and notes still do not count.
  EXPECT_EQ(sweep_screens(data.path(), {}).value(), 1u);
}

TEST_F(ScreenStoreTest, MovesTheOldFolderIntoPlace) {
  write_file(data.path() / "screens" / "k.txt", "from before");
  EXPECT_EQ(load("k"), "from before");
  EXPECT_FALSE(fs::exists(data.path() / "screens"));
}

}  // namespace
}  // namespace ormavel::logs

/*
 * Checks the naming of dropped files as plain functions, then saving and pruning on real folders.
 * The Drops fixture points XDG_RUNTIME_DIR at a temporary folder, so each test starts without an
 * ormavel folder in it. Tests set modification times by hand to place files on either side of the
 * age and count limits. The last test removes the runtime folder setting to reach the fallback.
 */
#include "files/drops.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <vector>

#include "base/testing/temp_dir.h"
#include "codec/utf8.h"
#include "files/drop_names.h"
#include "pty/scoped_env_for_test.h"

namespace ormavel::files {
namespace {

namespace fs = std::filesystem;
using base::testing::TempDir;
using namespace std::chrono_literals;
using pty::testing::ScopedEnv;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void set_mtime(const fs::path& path, Clock::time_point when) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
  // Splits nanoseconds into whole seconds and the rest, for access and modification time alike:
  // kNow gives 1760000000 s and 123000000 ns.
  const timespec times[2] = {{ns / 1'000'000'000, ns % 1'000'000'000}, {ns / 1'000'000'000, ns % 1'000'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Counts every entry, including folders and links, which is why the pruning test adds 2 to its
// file counts.
std::size_t count_entries(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

mode_t mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0);
  // Keeps the permission bits and drops the file type, so a result can be compared with 0600 or
  // 0700.
  return st.st_mode & 07777;
}

const std::string kPng = "iVBORw0KGgo=";  // the PNG signature
// A fixed time makes the saved names predictable: they start with 1760000000123.
const Clock::time_point kNow = Clock::time_point(std::chrono::milliseconds(1'760'000'000'123));

TEST(DropNames, CleanNames) {
  // Each control character becomes its own dash, so two in a row give two. The name holding a null
  // is built with an explicit length, since the literal alone would end at the null.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a/b:c.png", "a-b-c.png"},
      {"back\\slash.png", "back-slash.png"},
      {"   ", "drop.png"},
      {"...", "drop.png"},
      {" .x. ", "x"},
      {"\u3000wide blank\u3000", "wide blank"},
      {"a\rb\nc\x1b[201~d\x7f" "\u0085e", "a-b-c-[201~d--e"},
      {std::string("nul\0name", 8), "nul-name"},
      {std::string(200, 'x'), std::string(120, 'x')},
  };
  for (const auto& [name, clean] : cases) EXPECT_EQ(clean_drop_name(name), clean) << name;
  std::string japanese;
  for (int i = 0; i < 130; ++i) japanese += "あ";
  // The limit counts characters, not bytes: 120 of the 130 remain, at three bytes each.
  EXPECT_EQ(clean_drop_name(japanese), japanese.substr(0, 120 * 3));
}

TEST(DropNames, FileNamesStayWithinOneNameOnCharacterBoundaries) {
  std::string japanese;
  for (int i = 0; i < 120; ++i) japanese += "あ";
  for (const std::string prefix : {"1760000000123-", "1760000000123-2-"}) {
    const std::string name = drop_file_name(prefix, japanese);
    EXPECT_LE(name.size(), 255u);
    // At most two bytes go unused with three-byte characters. A 14-byte prefix leaves room for 80
    // of them, 254 bytes in all; a 16-byte one leaves room for 79, making 253.
    EXPECT_GE(name.size(), 253u);
    EXPECT_TRUE(codec::is_valid_utf8(name)) << name;
    EXPECT_TRUE(name.starts_with(prefix));
  }
  EXPECT_EQ(drop_file_name("1-", "short.png"), "1-short.png");
}

class Drops : public ::testing::Test {
 protected:
  TempDir runtime;
  ScopedEnv env;
  // Built from runtime, which must therefore be declared first.
  fs::path drops = runtime / "ormavel" / "drops";
  void SetUp() override { env.set("XDG_RUNTIME_DIR", runtime.path().string()); }

  // Returns an empty path after a failed save, so callers can go on to their own checks.
  fs::path save(const std::string& name, const std::string& data = kPng, Clock::time_point now = kNow) {
    const auto saved = save_dropped_file(name, data, now);
    EXPECT_TRUE(saved.ok()) << saved.error();
    return saved.ok() ? saved.value() : fs::path();
  }
  std::string refusal(const std::string& name, const std::string& data = kPng) {
    const auto saved = save_dropped_file(name, data, kNow);
    EXPECT_FALSE(saved.ok()) << name;
    return saved.ok() ? "" : saved.error();
  }
};

TEST_F(Drops, SavesThePrivateFileUnderTimeAndCleanName) {
  const fs::path path = save("a/b:c.png");
  EXPECT_EQ(path, drops / "1760000000123-a-b-c.png");
  EXPECT_EQ(read_file(path), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_EQ(mode_of(drops), 0700u);
  EXPECT_EQ(mode_of(runtime / "ormavel"), 0700u);
}

TEST_F(Drops, ALongJapaneseNameIsSaved) {
  // Uncut, this name would take 360 bytes and the file system would refuse it.
  std::string japanese;
  for (int i = 0; i < 120; ++i) japanese += "あ";
  const fs::path path = save(japanese);
  ASSERT_FALSE(path.empty());
  EXPECT_LE(path.filename().string().size(), 255u);
  EXPECT_TRUE(codec::is_valid_utf8(path.filename().string()));
  EXPECT_TRUE(fs::exists(path));
}

TEST_F(Drops, BadDataIsRefused) {
  // In "QR==" only the top two bits of R belong to the single decoded byte; its other four are
  // 0001 and must be zero, so the data is refused.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "中身が空です"},
      {"***", "読み取りに失敗しました: invalid length 3 (not a multiple of 4)"},
      {"QQ", "読み取りに失敗しました: invalid length 2 (not a multiple of 4)"},
      {"QR==", "読み取りに失敗しました: invalid last symbol 0x52 at offset 1 (spare bits set)"},
  };
  for (const auto& [data, message] : cases) EXPECT_EQ(refusal("x.png", data), message) << data;
  // Not even the parent folder is made for refused data.
  EXPECT_FALSE(fs::exists(runtime / "ormavel"));
}

TEST_F(Drops, ATakenNameGetsANumberAndAPlantedLinkIsNotFollowed) {
  fs::create_directories(drops);
  // create_directories follows the umask, which usually leaves group and other bits set, and the
  // save would refuse such a folder.
  fs::permissions(drops, fs::perms::owner_all, fs::perm_options::replace);
  fs::permissions(runtime / "ormavel", fs::perms::owner_all, fs::perm_options::replace);
  TempDir elsewhere;
  write_file(elsewhere / "victim", "keep");
  // Occupies the name that the save tries first, so the save has to move on to number 2.
  fs::create_symlink(elsewhere / "victim", drops / "1760000000123-x.png");
  const fs::path path = save("x.png");
  EXPECT_EQ(path, drops / "1760000000123-2-x.png");
  EXPECT_EQ(read_file(elsewhere / "victim"), "keep");
  EXPECT_TRUE(fs::is_symlink(drops / "1760000000123-x.png"));
}

TEST_F(Drops, PruningKeepsAWeekAndTheFiftyNewest) {
  const auto now = Clock::now();
  const fs::path first = save("first.png", kPng, now);
  set_mtime(first, now - 2h);
  // young-0 is 59 minutes old and young-58 one minute; with first.png at two hours, that makes 60
  // files in a known order.
  for (int i = 0; i < 59; ++i) {
    const fs::path file = drops / ("young-" + std::to_string(i));
    write_file(file, "x");
    set_mtime(file, now - std::chrono::minutes(59 - i));
  }
  write_file(drops / "old", "x");
  // Goes because of its age, so it takes no place among the 50.
  set_mtime(drops / "old", now - 8 * 24h);
  fs::create_directory(drops / "folder");
  set_mtime(drops / "folder", now - 30 * 24h);
  fs::create_symlink("/nowhere", drops / "link");

  save("next.png", kPng, now);
  // 60 young files before the save: the 10 oldest go, then the new file makes 51.
  EXPECT_EQ(count_entries(drops), 51u + 2u);
  EXPECT_FALSE(fs::exists(drops / "old"));
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(drops / "young-8"));
  // The ten oldest were first.png and young-0 to young-8, which makes young-9 the oldest survivor.
  EXPECT_TRUE(fs::exists(drops / "young-9"));
  EXPECT_TRUE(fs::is_directory(drops / "folder"));
  EXPECT_TRUE(fs::is_symlink(drops / "link"));

  TempDir data;
  prune_drops_on_start(data.path());
  // The save left 51 files, so this run deletes one more, young-9.
  EXPECT_EQ(count_entries(drops), 50u + 2u);
  EXPECT_FALSE(fs::exists(drops / "young-9"));
}

TEST_F(Drops, AFileExactlySevenDaysOldStays) {
  fs::create_directories(drops);
  write_file(drops / "week", "x");
  set_mtime(drops / "week", kNow - 7 * 24h);
  write_file(drops / "week-and-a-bit", "x");
  // One nanosecond past the limit is enough, which shows that ages are compared at full
  // resolution.
  set_mtime(drops / "week-and-a-bit", kNow - 7 * 24h - 1ns);
  write_file(drops / "future", "x");
  // Its age is negative, so it is not taken for an old file.
  set_mtime(drops / "future", kNow + 24h);
  const int fd = ::open(drops.c_str(), O_RDONLY | O_DIRECTORY);
  prune_drops(fd, kNow);
  ::close(fd);
  EXPECT_TRUE(fs::exists(drops / "week"));
  EXPECT_FALSE(fs::exists(drops / "week-and-a-bit"));
  EXPECT_TRUE(fs::exists(drops / "future"));
}

TEST_F(Drops, StartUpAlsoPrunesTheOldFolderInTheDataFolder) {
  TempDir data;
  fs::create_directory(data / "drops");
  write_file(data / "drops" / "old", "x");
  set_mtime(data / "drops" / "old", Clock::now() - 8 * 24h);
  write_file(data / "drops" / "young", "x");
  prune_drops_on_start(data.path());
  EXPECT_FALSE(fs::exists(data / "drops" / "old"));
  EXPECT_TRUE(fs::exists(data / "drops" / "young"));
  // Opening the current folder creates it, so it exists after start-up even when nothing was
  // saved.
  EXPECT_TRUE(fs::is_directory(drops));
}

TEST_F(Drops, AFolderThatIsNotPrivatelyOursIsNotUsed) {
  const passwd* nobody = ::getpwnam("nobody");
  TempDir elsewhere;
  fs::create_directory(runtime / "ormavel");
  // The parent has to pass the check, so that a refusal can only come from drops itself.
  fs::permissions(runtime / "ormavel", fs::perms::owner_all, fs::perm_options::replace);
  struct Case {
    const char* what;
    std::function<void()> plant;
  };
  std::vector<Case> cases = {
      {"a link", [&] { fs::create_directory_symlink(elsewhere.path(), drops); }},
      {"group bits", [&] { fs::create_directory(drops); fs::permissions(drops, fs::perms::all); }},
  };
  // Another user's folder can only be planted by root (as in CI).
  if (::getuid() == 0 && nobody)
    cases.push_back({"another owner", [&] {
                       fs::create_directory(drops);
                       fs::permissions(drops, fs::perms::owner_all, fs::perm_options::replace);
                       ASSERT_EQ(::chown(drops.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
                     }});
  for (const auto& c : cases) {
    c.plant();
    // Only the start is compared, because the reason after it differs from case to case.
    EXPECT_TRUE(refusal("x.png").starts_with("保存先を作れませんでした: ")) << c.what;
    // For the link case this shows that nothing was written through it.
    EXPECT_EQ(count_entries(elsewhere.path()), 0u) << c.what;
    if (!fs::is_symlink(drops)) {
      EXPECT_EQ(count_entries(drops), 0u) << c.what;
    }
    // Removes the link itself or the empty folder, which frees the name for the next case.
    fs::remove(drops);
  }
}

TEST(DropsWithoutRuntimeFolder, UseAPerUserFolderInTheTemporaryFolder) {
  TempDir temp;
  ScopedEnv env;
  env.set("XDG_RUNTIME_DIR", std::nullopt);
  env.set("TMPDIR", temp.path().string());
  // The machine may already have this shared name, so the test compares before and after and does
  // not expect it to be absent.
  const bool shared_existed = fs::exists(fs::symlink_status("/tmp/ormavel-drops"));
  // An empty name is allowed and falls back to drop.png.
  const auto saved = save_dropped_file("", kPng, kNow);
  ASSERT_TRUE(saved.ok()) << saved.error();
  const fs::path folder = temp / ("ormavel-drops-" + std::to_string(::getuid()));
  EXPECT_EQ(saved.value(), folder / "1760000000123-drop.png");
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(fs::exists(fs::symlink_status("/tmp/ormavel-drops")), shared_existed);
}

}  // namespace
}  // namespace ormavel::files

/*
 * Checks the log's content, file mode, rotation and choice of folder on real files. The first two
 * tests pass their own path to append_ime_line; the last goes through ime_debug_log and changes
 * HOME, XDG_STATE_HOME and the working folder of the whole process.
 */
#include "shell/ime_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/testing/file_probe.h"
#include "base/testing/temp_dir.h"

namespace ormavel::shell {
namespace {

namespace fs = std::filesystem;
using namespace platform::testing;
using base::testing::TempDir;

TEST(ImeLog, AppendsPrivateLinesAndStartsOverPastItsLimit) {
  TempDir dir;
  const fs::path log = dir / "Ormavel-ime.log";
  const mode_t previous = ::umask(0);  // the file must be private whatever the umask
  append_ime_line(log, "2024-01-01T00:00:00.000Z 開始 data=\"あ\"");
  append_ime_line(log, "second");
  ::umask(previous);
  EXPECT_EQ(read_file(log), "2024-01-01T00:00:00.000Z 開始 data=\"あ\"\nsecond\n");
  EXPECT_EQ(mode_of(log), 0600u);

  // Exactly at the limit, which already rotates because the size is compared with >=.
  const std::string full(kImeLogLimit, 'x');
  std::ofstream(log, std::ios::binary | std::ios::trunc) << full;
  append_ime_line(log, "fresh");
  EXPECT_EQ(read_file(log), "fresh\n");
  EXPECT_EQ(read_file(dir / "Ormavel-ime.log.1"), full);
}

TEST(ImeLog, NeverWritesThroughALinkAndClosesUpAnOpenLog) {
  TempDir dir;
  std::ofstream(dir / "target") << "keep";
  fs::create_symlink(dir / "target", dir / "Ormavel-ime.log");
  // O_NOFOLLOW makes the open fail on the link, and the line is dropped without an error.
  append_ime_line(dir / "Ormavel-ime.log", "typed text");
  EXPECT_EQ(read_file(dir / "target"), "keep");

  // A log an older version left readable by others is closed up before it is written.
  std::ofstream(dir / "old.log") << "before\n";
  // Mode 0604: the bit for others is enough to trigger the tightening to 0600.
  fs::permissions(dir / "old.log", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  append_ime_line(dir / "old.log", "after");
  EXPECT_EQ(mode_of(dir / "old.log"), 0600u);
  EXPECT_EQ(read_file(dir / "old.log"), "before\nafter\n");
}

TEST(ImeLog, GoesToTheStateFolderAndNowhereWithoutHome) {
  TempDir state;
  ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
  ime_debug_log("line");
  EXPECT_EQ(read_file(state / "com.ormavel.mac" / "Ormavel-ime.log"), "line\n");
  EXPECT_EQ(mode_of(state / "com.ormavel.mac"), 0700u);

  TempDir cwd;
  const fs::path previous = fs::current_path();
  // An empty working folder would reveal a log written to a relative path once no home is known.
  fs::current_path(cwd.path());
  ::unsetenv("XDG_STATE_HOME");
  ::unsetenv("HOME");
  ime_debug_log("line");
  fs::current_path(previous);
  EXPECT_TRUE(fs::is_empty(cwd.path()));
}

}  // namespace
}  // namespace ormavel::shell

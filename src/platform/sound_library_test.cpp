/*
 * Runs the sound lookup and the installation against real files in temporary folders that stand
 * for the user, local and system roots. Listing is checked as a table of small file trees, each in
 * a fresh root; finding and installing build one tree each. The last test changes HOME and
 * XDG_DATA_HOME for the whole process, so it puts them back at its end.
 */
#include "platform/sound_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"
#include "platform/testing/file_probe.h"

namespace ormavel::platform::sounds {
namespace {

namespace fs = std::filesystem;
using base::testing::TempDir;
using Strings = std::vector<std::string>;

// Creates the parent folders first, since ofstream does not. The temporary stream closes at the
// end of its statement, so the file has its full size when put returns. Most cases need only the
// name, hence the default bytes.
void put(const fs::path& file, const std::string& bytes = "RIFF") {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

TEST(SoundLibrary, ListsOwnNamesFirstThenTheRestInByteOrder) {
  struct Case {
    const char* what;
    // Index 0 is the user folder, 1 the local and 2 the system one, as in dirs below. A path
    // ending in "/" makes a folder instead of a file.
    std::vector<std::pair<int, std::string>> files;  // folder index, relative path
    Strings listed;
  };
  const std::vector<Case> cases = {
      {"own first in fixed order",
       {{0, "Ormavel Pulse.wav"}, {0, "Ormavel Call.wav"}, {0, "Ormavel Done.oga"}, {0, "Ormavel Chime.ogg"},
        {1, "alarm.oga"}},
       {"Ormavel Call", "Ormavel Done", "Ormavel Chime", "Ormavel Pulse", "alarm"}},
      {"partial own set",
       {{2, "zap.wav"}, {0, "Ormavel Pulse.wav"}, {1, "Ormavel Done.wav"}},
       {"Ormavel Done", "Ormavel Pulse", "zap"}},
      {"duplicates across folders listed once", {{0, "bell.oga"}, {2, "bell.oga"}, {1, "bell.wav"}}, {"bell"}},
      {"dot files and other extensions left out",
       {{0, "._Glass.wav"}, {0, ".hidden.oga"}, {0, "notes.txt"}, {0, "noext"}, {0, "song.mp3"}, {0, "ok.wav"}},
       {"ok"}},
      {"upper-case extensions count; Beep before beep", {{0, "beep.WAV"}, {1, "Beep.Oga"}}, {"Beep", "beep"}},
      {"theme subfolders are searched",
       {{2, "freedesktop/stereo/bell.oga"}, {2, "freedesktop/index.theme"}, {1, "mine/ding.ogg"}},
       {"bell", "ding"}},
      {"a folder named like a sound counts", {{0, "folder.wav/"}}, {"folder"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new root per case, so files of one case can't appear in the next.
    TempDir root;
    const std::vector<fs::path> dirs = {root / "user", root / "local", root / "system"};
    for (const auto& [index, name] : c.files) {
      if (name.ends_with('/')) fs::create_directories(dirs[index] / name);
      else put(dirs[index] / name);
    }
    EXPECT_EQ(list_sounds(dirs), c.listed);
  }
}

TEST(SoundLibrary, FindsTheFirstFolderMatchAndNothingForUnsafeNames) {
  TempDir root;
  // The folder "missing" is not created: the search has to step over it and still reach the system
  // folder.
  const std::vector<fs::path> dirs = {root / "user", root / "missing", root / "system"};
  put(dirs[0] / "Ping.wav");
  put(dirs[2] / "Ping.wav");
  put(dirs[2] / "ping.oga");
  put(dirs[2] / "x..y.wav");
  // Lies beside the roots, where "../a" would lead from the user folder; a search that followed
  // the name would find it.
  put(root / "a.wav");
  EXPECT_EQ(find_sound(dirs, "Ping"), dirs[0] / "Ping.wav");
  // The user's "Ping" differs in case, so the search goes on to the system folder.
  EXPECT_EQ(find_sound(dirs, "ping"), dirs[2] / "ping.oga");
  // "x..y" has a matching file and is refused all the same; "PING" shows that case counts.
  for (const char* name : {"", "a/b", "x..y", "../a", "PING", "nothing"}) EXPECT_EQ(find_sound(dirs, name), std::nullopt) << name;
}

TEST(SoundLibrary, InstallSkipsEqualSizesAndReplacesOthers) {
  TempDir root;
  const auto source = root / "share/sounds";
  const auto target = root / "home/.local/share/sounds";
  // "call-new" and "call-old" are both 8 bytes long, so only the content can tell whether the copy
  // was skipped.
  put(source / "Ormavel Call.wav", "call-new");
  put(source / "Ormavel Done.wav", "done");
  put(source / "readme.txt", "not a sound");
  put(target / "Ormavel Call.wav", "call-old");       // same size: kept as it is
  put(target / "Ormavel Done.wav", "done but longer");  // other size: replaced
  install_sounds(source, target);
  EXPECT_EQ(testing::read_file(target / "Ormavel Call.wav"), "call-old");
  EXPECT_EQ(testing::read_file(target / "Ormavel Done.wav"), "done");
  EXPECT_FALSE(fs::exists(target / "readme.txt"));

  install_sounds(root / "no-such-folder", root / "other");
  // Without a source folder the target is not even created.
  EXPECT_FALSE(fs::exists(root / "other"));
}

TEST(SoundLibrary, TheUserFolderFollowsXdgDataHomeAndNeedsHome) {
  // The values are copied before the first change, because setenv and unsetenv may invalidate what
  // getenv returned. Afterwards data only tells whether the variable was set.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* data = std::getenv("XDG_DATA_HOME");
  const std::string saved_data = data ? data : "";
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", "/home/u", 1);
  EXPECT_EQ(user_sound_dir(), fs::path("/home/u/.local/share/sounds"));
  ::setenv("XDG_DATA_HOME", "/data", 1);
  EXPECT_EQ(user_sound_dir(), fs::path("/data/sounds"));
  EXPECT_EQ(sound_dirs(), (std::vector<fs::path>{"/data/sounds", "/usr/local/share/sounds", "/usr/share/sounds"}));
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  EXPECT_EQ(user_sound_dir(), std::nullopt);
  // Without HOME and XDG_DATA_HOME the user folder drops out and the two system folders remain.
  EXPECT_EQ(sound_dirs(), (std::vector<fs::path>{"/usr/local/share/sounds", "/usr/share/sounds"}));
  ::setenv("HOME", home.c_str(), 1);
  if (data) ::setenv("XDG_DATA_HOME", saved_data.c_str(), 1);
}

}  // namespace
}  // namespace ormavel::platform::sounds

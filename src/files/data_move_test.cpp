/*
 * Runs migrate_home against temporary data and configuration homes chosen through environment
 * variables. Each table row plants one starting state, then the test checks the returned count and
 * whether the old data entry is still there. A second test covers a missing HOME.
 */
#include "files/data_move.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "base/testing/temp_dir.h"
#include "pty/scoped_env_for_test.h"

namespace ormavel::files {
namespace {

namespace fs = std::filesystem;
using base::testing::TempDir;
using pty::testing::ScopedEnv;

TEST(DataMove, MovesOnlyARealOldEntryToAFreeName) {
  struct Case {
    const char* what;
    // Runs after the loop has made the old data folder and an empty configuration home, so each
    // case only adds or changes what makes it different.
    std::function<void(const fs::path& data, const fs::path& config)> plant;
    std::uint64_t moved;
    bool old_data_stays;
  };
  std::vector<Case> cases = {
      {"old data only", [](const fs::path& data, const fs::path&) { std::ofstream(data / "com.ormavel.app" / "kept") << "x"; }, 1, false},
      {"old data and configuration",
       [](const fs::path& data, const fs::path& config) {
         std::ofstream(data / "com.ormavel.app" / "kept") << "x";
         // The configuration home counts separately from the data home, which makes the expected
         // result 2.
         fs::create_directory(config / "com.ormavel.app");
       },
       2, false},
      {"both old and new",
       [](const fs::path& data, const fs::path&) {
         fs::create_directory(data / "com.ormavel.mac");
         std::ofstream(data / "com.ormavel.mac" / "newer") << "x";
       },
       0, true},
      {"new an empty folder",
       [](const fs::path& data, const fs::path&) { fs::create_directory(data / "com.ormavel.mac"); }, 0, true},
      {"new a dangling link",
       [](const fs::path& data, const fs::path&) { fs::create_symlink(data / "nowhere", data / "com.ormavel.mac"); }, 0, true},
      {"old a link",
       [](const fs::path& data, const fs::path&) {
         // Puts a link in place of the real folder. Its target belongs to the user, so only the
         // link itself can be the reason for staying.
         fs::rename(data / "com.ormavel.app", data / "real");
         fs::create_directory_symlink(data / "real", data / "com.ormavel.app");
       },
       0, true},
  };
  // Another user's folder can only be planted by root (as in CI).
  if (const passwd* nobody = ::getpwnam("nobody"); ::getuid() == 0 && nobody)
    cases.push_back({"old another user's",
                     [nobody](const fs::path& data, const fs::path&) {
                       ASSERT_EQ(::chown((data / "com.ormavel.app").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
                     },
                     0, true});
  for (const auto& c : cases) {
    TempDir home;
    const fs::path data = home / "data", config = home / "config";
    fs::create_directories(data / "com.ormavel.app");
    fs::create_directories(config);
    c.plant(data, config);
    ScopedEnv env;
    env.set("HOME", home.path().string());
    env.set("XDG_DATA_HOME", data.string());
    env.set("XDG_CONFIG_HOME", config.string());
    EXPECT_EQ(migrate_home(), c.moved) << c.what;
    // symlink_status does not follow links, so the old link is itself counted as present.
    EXPECT_EQ(fs::exists(fs::symlink_status(data / "com.ormavel.app")), c.old_data_stays) << c.what;
    if (!c.old_data_stays) {
      // The file inside proves that the folder moved with its contents and was not made anew.
      EXPECT_TRUE(fs::exists(data / "com.ormavel.mac" / "kept")) << c.what;
    }
  }
}

TEST(DataMove, NothingWithoutHome) {
  TempDir root;
  // This folder could be moved, and XDG_DATA_HOME points at its parent, so a result of 0 comes
  // from the missing HOME alone.
  fs::create_directories(root / "data" / "com.ormavel.app");
  ScopedEnv env;
  env.set("HOME", std::nullopt);
  env.set("XDG_DATA_HOME", (root / "data").string());
  EXPECT_EQ(migrate_home(), 0u);
  EXPECT_TRUE(fs::exists(root / "data" / "com.ormavel.app"));
}

}  // namespace
}  // namespace ormavel::files

/*
 * Checks the socket's name, the choice of runtime folder and the privacy rules against real
 * folders made for each test. The steps inside a test build on one another, since each changes the
 * environment or the mode left by the step before.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "daemon-core/socket_path.h"

namespace ormavel::daemon_core {
namespace {
namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "ormavel-sock-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the pattern must be a writable string.
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path_); }
  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

TEST(SocketPath, NamesTheUserInThePrivateFolder) {
  EXPECT_EQ(socket_path("/run/user/501/ormavel", 501), "/run/user/501/ormavel/ormaveld-501.sock");
  EXPECT_EQ(socket_path("/r", 0), "/r/ormaveld-0.sock");
}

TEST(RuntimeFolder, UsesOnlyAPrivateRuntimeFolderOfOurOwn) {
  TempFolder temp;
  ::chmod(temp.path().c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", temp.path().c_str(), 1);
  ::setenv("XDG_DATA_HOME", "/data", 1);
  EXPECT_EQ(runtime_folder(), temp.path() / "ormavel");

  ::chmod(temp.path().c_str(), 0755);
  EXPECT_EQ(runtime_folder(), "/data/com.ormavel.mac/run");
  ::setenv("XDG_RUNTIME_DIR", "relative", 1);
  // A relative value is passed over even though it is set.
  EXPECT_EQ(runtime_folder(), "/data/com.ormavel.mac/run");
  ::unsetenv("XDG_RUNTIME_DIR");
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", "/h", 1);
  EXPECT_EQ(runtime_folder(), "/h/.local/share/com.ormavel.mac/run");
}

TEST(EnsurePrivateFolder, CreatesClosesAndRefusesWhatIsNotOurs) {
  TempFolder temp;
  const fs::path folder = temp.path() / "a" / "b";
  EXPECT_EQ(ensure_private_folder(folder), "");
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  ::chmod(folder.c_str(), 0777);
  // A folder of our own that is open to others is closed again, not refused.
  EXPECT_EQ(ensure_private_folder(folder), "");
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  fs::create_symlink(folder, temp.path() / "link");
  // The target has just passed, so the link itself is the reason for the refusal.
  EXPECT_NE(ensure_private_folder(temp.path() / "link"), "");
  // Giving a folder to another user needs the privilege to change owners; without it the test
  // stops here.
  ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  EXPECT_NE(ensure_private_folder(folder), "");
}

}  // namespace
}  // namespace ormavel::daemon_core

// Runs under tests/support/with_keyring.sh: a real gnome-keyring-daemon on a private bus.
#include "ai/claude_key.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "base/testing/temp_dir.h"

namespace ormavel::ai::keys {
namespace {

namespace fs = std::filesystem;

/// What secret-tool finds for the key's entry: the lookup's output, or "" when it finds none.
std::string looked_up() {
  std::string out;
  // secret-tool is a separate program, so the result shows what another client of the keyring
  // finds, not what the store object under test remembers.
  FILE* pipe = ::popen("secret-tool lookup service com.ormavel.mac account claude_api_key 2>/dev/null", "r");
  // Output longer than the buffer is joined from pieces of up to 255 characters.
  char buffer[256];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  if (pipe) ::pclose(pipe);
  return out;
}

// The keyring outlives each test while the configuration folder does not, so the entry is removed
// after each test; otherwise a key left behind would win over the legacy file of the next one.
class ClaudeKey : public ::testing::Test {
 protected:
  void TearDown() override { (void)store->remove("com.ormavel.mac", "claude_api_key"); }
  void write_legacy(const std::string& content, fs::perms mode = fs::perms(0644)) {
    // The stream is a temporary: the content is flushed and the file closed before the mode is
    // set.
    std::ofstream(legacy) << content;
    fs::permissions(legacy, mode);
  }

  std::shared_ptr<platform::CredentialStore> store = platform::make_secret_service_store();
  base::testing::TempDir config;
  // Built from config, so it has to stay declared after it.
  fs::path legacy = config / "claude_api_key";
};

TEST_F(ClaudeKey, SavedTrimmedReadBackAndListedInTheKeyring) {
  EXPECT_EQ(read_claude_key(*store, config.path()), std::nullopt);
  for (const char* typed : {"  sk-one  ", "sk-one\n", "\tsk-one\r\n"}) {
    ASSERT_EQ(set_claude_key(*store, config.path(), typed), std::nullopt);
    EXPECT_EQ(looked_up(), "sk-one") << "stored trimmed";
    EXPECT_EQ(read_claude_key(*store, config.path()), "sk-one");
  }
  // The listing is discarded; only the exit status counts.
  EXPECT_EQ(std::system("secret-tool search service com.ormavel.mac account claude_api_key >/dev/null 2>&1"), 0);
}

TEST_F(ClaudeKey, OnlySpacesClearTheStoreAndTheLegacyFile) {
  ASSERT_EQ(set_claude_key(*store, config.path(), "sk-one"), std::nullopt);
  // Written after the save, because a successful save deletes the file; now both copies exist when
  // the key is cleared.
  write_legacy("sk-old\n");
  ASSERT_EQ(set_claude_key(*store, config.path(), "   "), std::nullopt);
  EXPECT_EQ(looked_up(), "");
  EXPECT_FALSE(fs::exists(legacy));
  EXPECT_EQ(read_claude_key(*store, config.path()), std::nullopt);
  EXPECT_EQ(set_claude_key(*store, config.path(), ""), std::nullopt) << "clearing nothing is no error";
}

TEST_F(ClaudeKey, AKeyFoundOnlyInTheLegacyFileMovesIntoTheStore) {
  write_legacy("  sk-legacy\n");
  EXPECT_EQ(read_claude_key(*store, config.path()), "sk-legacy");
  EXPECT_FALSE(fs::exists(legacy));
  EXPECT_EQ(looked_up(), "sk-legacy");
  EXPECT_EQ(read_claude_key(*store, config.path()), "sk-legacy") << "found again, now in the store";
}

TEST_F(ClaudeKey, AStoreEntryWinsAndASaveRemovesTheLegacyFile) {
  // Goes straight to the store, past set_claude_key.
  ASSERT_EQ(store->write("com.ormavel.mac", "claude_api_key", "sk-store"), std::nullopt);
  write_legacy("sk-legacy\n");
  // A key in the store is returned before the file is looked at, so the file is still there for
  // the save below to remove.
  EXPECT_EQ(read_claude_key(*store, config.path()), "sk-store");
  ASSERT_EQ(set_claude_key(*store, config.path(), "sk-new"), std::nullopt);
  EXPECT_FALSE(fs::exists(legacy));
  EXPECT_EQ(read_claude_key(*store, config.path()), "sk-new");
}

TEST(ClaudeKeyRefused, AStoreThatRefusesKeepsTheLegacyFilePrivateAndNeverShowsTheKey) {
  base::testing::TempDir config;
  const fs::path legacy = config / "claude_api_key";
  std::ofstream(legacy) << "sk-legacy-secret\n";
  fs::permissions(legacy, fs::perms(0644));
  platform::MemoryCredentialStore store;
  store.fail_writes("the keyring is locked");

  EXPECT_EQ(read_claude_key(store, config.path()), "sk-legacy-secret");
  ASSERT_TRUE(fs::exists(legacy)) << "kept while the store refuses";
  struct stat st {};
  ASSERT_EQ(::stat(legacy.c_str(), &st), 0);
  // The mask leaves out the file type bits; the read has turned 0644 into 0600.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const auto refused = set_claude_key(store, config.path(), " sk-new-secret ");
  EXPECT_EQ(refused, "キー保存失敗: the keyring is locked");
  // The store is written first and the file deleted only after that succeeded.
  EXPECT_TRUE(fs::exists(legacy)) << "a failed save leaves the old key where it was";

  store.fail_removes("the keyring is locked");
  EXPECT_EQ(set_claude_key(store, config.path(), " "), "キー保存失敗: the keyring is locked");

  store.fail_reads("no secret service");
  store.fail_writes(std::nullopt);
  // The clear above deleted the file although the store refused, so the fallback needs a new one.
  std::ofstream(legacy) << "sk-legacy-secret\n";
  EXPECT_EQ(read_claude_key(store, config.path()), "sk-legacy-secret") << "an unreadable store falls back to the file";
}

}  // namespace
}  // namespace ormavel::ai::keys

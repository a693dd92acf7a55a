/*
 * Checks how an identity is loaded, saved and changed, both through the functions themselves and
 * through a RemoteService on top of them. Each test gets a configuration folder of its own through
 * the environment and an in-memory store that can be told to refuse reads or writes. The tests
 * compare the file's exact text, modes and inode with what load gives back, so a change in the
 * JSON layout shows up here. The later ones start and stop a service to see that a failing store
 * does not cost it its pairing.
 */
#include "remote/identity.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "pty/scoped_env_for_test.h"
#include "remote/remote_service.h"

namespace ormavel::remote {
namespace {

namespace fs = std::filesystem;
using identity::Identity;

std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_text(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// Gives each test an empty place for its files and a fresh store. The folder name holds the
// process id, so test processes running side by side do not meet.
class IdentityFiles : public ::testing::Test {
 protected:
  IdentityFiles() : folder_(fs::temp_directory_path() / ("remote-identity-" + std::to_string(::getpid())) / "config") {
    // Clears what an earlier run may have left. The config folder is not created, so the code
    // under test has to make it, mode included.
    fs::remove_all(folder_.parent_path());
    env_.set("ORMAVEL_REMOTE_CONFIG_DIR", folder_.string());
    env_.set("ORMAVEL_TEST_REMOTE_BIND", "127.0.0.1");
    // Nothing listens there: the relay link of a run never leaves the machine.
    env_.set("ORMAVEL_TEST_RELAY_URL", "ws://127.0.0.1:9");
  }
  ~IdentityFiles() override { fs::remove_all(folder_.parent_path()); }

  /// A service with no transport over this store; never emits.
  std::unique_ptr<RemoteService> service(std::shared_ptr<platform::CredentialStore> store) {
    RemoteApp app;
    app.hub = std::make_shared<RemoteHub>();
    app.emit = [](std::string_view, const nlohmann::json&) {};
    return std::make_unique<RemoteService>(std::move(app), std::move(store));
  }

  fs::path file() const { return folder_ / "remote.json"; }

  fs::path folder_;
  pty::testing::ScopedEnv env_;
  // Shared with the service, so a test can make the store fail while the service goes on using it.
  std::shared_ptr<platform::MemoryCredentialStore> store_ = std::make_shared<platform::MemoryCredentialStore>();
};

TEST_F(IdentityFiles, UnusableFilesGiveNoIdentityAndCreateNothing) {
  // An empty content stands for no file at all; every case must end in NoIdentity.
  const struct {
    const char* name;
    std::optional<std::string> content;
  } cases[] = {
      {"no file", std::nullopt},
      {"not JSON", "{"},
      {"not an object", "[]"},
      {"room missing", R"({"enabled":true})"},
      {"room not text", R"({"room":5})"},
      {"enabled not a flag", R"({"room":"r","enabled":"yes"})"},
      {"room twice", R"({"room":"r","room":"s"})"},
      {"secrets nowhere", R"({"room":"r","enabled":true})"},
      {"earlier form with an empty token", R"({"token":"","room":"r","host_key":"k","enabled":true})"},
  };
  for (const auto& c : cases) {
    // Removes the file of the case before, which the "no file" case and the existence check depend
    // on.
    fs::remove_all(folder_);
    if (c.content) write_text(file(), *c.content);
    EXPECT_TRUE(std::holds_alternative<identity::NoIdentity>(identity::load(*store_))) << c.name;
    // load must neither create a missing file nor delete a broken one.
    EXPECT_EQ(fs::exists(file()), c.content.has_value()) << c.name;
    // This case is left out because its non-empty host key is moved into the store and the file
    // rewritten, although load finds no identity.
    if (c.content && std::string_view(c.name) != "earlier form with an empty token") {
      EXPECT_EQ(read_text(file()), *c.content) << c.name;
    }
  }
}

TEST_F(IdentityFiles, AnEarlierFileHasItsSecretsMovedIntoTheStore) {
  write_text(file(), R"({"token":"T0k","room":"room1","host_key":"H0st","enabled":true})");
  const auto loaded = identity::load(*store_);
  ASSERT_TRUE(std::holds_alternative<Identity>(loaded));
  EXPECT_EQ(std::get<Identity>(loaded), (Identity{"T0k", "room1", "H0st", true}));
  // No port was given, so it is 0 and has no key in the rewritten file.
  EXPECT_EQ(read_text(file()), "{\n  \"room\": \"room1\",\n  \"enabled\": true\n}");
  struct stat st {};
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The file no longer holds secrets, so this second load shows they can be read from the store.
  EXPECT_EQ(std::get<Identity>(identity::load(*store_)), (Identity{"T0k", "room1", "H0st", true}));
}

TEST_F(IdentityFiles, SettingTheSameFlagWritesNothingAndAChangeKeepsTheSecrets) {
  identity::set_enabled(*store_, false);  // no identity yet: a fresh one is stored
  const Identity first = std::get<Identity>(identity::load(*store_));
  EXPECT_FALSE(first.enabled);
  struct stat before {};
  ::stat(folder_.c_str(), &before);
  // save made the folder itself, as the fixture did not create it.
  EXPECT_EQ(before.st_mode & 0777, 0700u);
  ::stat(file().c_str(), &before);
  EXPECT_EQ(before.st_mode & 0777, 0600u);
  identity::set_enabled(*store_, false);
  struct stat after {};
  ::stat(file().c_str(), &after);
  // A rewrite renames a new temporary file into place, so the same inode number shows that nothing
  // was written.
  EXPECT_EQ(before.st_ino, after.st_ino);
  // With writes refused, a set_enabled that went through save would leave the flag off; the check
  // below would then fail.
  store_->fail_writes("the store refuses");
  identity::set_enabled(*store_, true);  // the file alone changes
  store_->fail_writes(std::nullopt);
  Identity on = first;
  on.enabled = true;
  EXPECT_EQ(std::get<Identity>(identity::load(*store_)), on);
}

TEST_F(IdentityFiles, TheServersPortIsKeptBesideTheRoomAndABadOneIsNoPort) {
  const Identity first = std::get<Identity>(identity::load_or_create(*store_));
  // The port is set before the flag on purpose: the second rewrite has to carry 50123 along.
  identity::set_port(*store_, 50123);
  identity::set_enabled(*store_, true);
  Identity kept = first;
  kept.port = 50123;
  kept.enabled = true;
  EXPECT_EQ(std::get<Identity>(identity::load(*store_)), kept);
  EXPECT_EQ(read_text(file()), "{\n  \"room\": \"" + first.room + "\",\n  \"enabled\": true,\n  \"port\": 50123\n}");

  // Text, too large, negative, fractional and null: each reads as port 0, while room, flag and
  // secrets still load.
  for (const char* port : {"\"50123\"", "70000", "-1", "1.5", "null"}) {
    // Written straight to the file, so the secrets stay in the store. The unknown key "later" must
    // not make the file unusable.
    write_text(file(), "{\"room\":\"" + first.room + "\",\"enabled\":true,\"port\":" + port + ",\"later\":1}");
    Identity without = kept;
    without.port = 0;
    EXPECT_EQ(std::get<Identity>(identity::load(*store_)), without) << port;
  }
}

TEST_F(IdentityFiles, AStoreThatCannotBeReadNeverLosesThePairing) {
  auto remote = service(store_);
  // std::get throws when start gives an error text instead, which fails the test at this point.
  const RemoteInfo paired = std::get<RemoteInfo>(remote->start());
  remote->stop_run();
  remote->store_enabled(false);
  const std::string file_before = read_text(file());

  store_->fail_reads("org.freedesktop.secrets is locked");
  // The second round shows that a failed first one left nothing behind that lets start or
  // reset_pairing through.
  for (int i = 0; i < 2; ++i) {
    const auto started = remote->start();
    ASSERT_TRUE(std::holds_alternative<std::string>(started));
    EXPECT_NE(std::get<std::string>(started).find("org.freedesktop.secrets is locked"), std::string::npos);
    EXPECT_FALSE(remote->hub().is_running());
    remote->stop_run();
    remote->store_enabled(false);
    // Resetting must fail as well, since it would replace a pairing that may still exist.
    EXPECT_TRUE(std::holds_alternative<std::string>(remote->reset_pairing()));
  }
  EXPECT_EQ(read_text(file()), file_before);

  store_->fail_reads(std::nullopt);
  // Once the store can be read, the same service finds the old pairing again, not a new one.
  const RemoteInfo again = std::get<RemoteInfo>(remote->start());
  EXPECT_EQ(again.token, paired.token);
  EXPECT_EQ(again.room, paired.room);
  EXPECT_EQ(again.url, paired.url);
}

TEST_F(IdentityFiles, AFailedSaveLeavesTheEarlierIdentityWhole) {
  auto remote = service(store_);
  const RemoteInfo paired = std::get<RemoteInfo>(remote->start());
  store_->fail_writes("disk full");
  const auto reset = remote->reset_pairing();
  ASSERT_TRUE(std::holds_alternative<std::string>(reset));
  // The text is save's own prefix followed by the store's cause.
  EXPECT_EQ(std::get<std::string>(reset), "保存失敗: disk full");
  store_->fail_writes(std::nullopt);
  // The refused reset must not have changed the token, neither in the store nor in the service.
  EXPECT_EQ(std::get<RemoteInfo>(remote->start()).token, paired.token);

  // A file that cannot be put in place gives the store its earlier secrets back.
  remote->stop_run();
  const std::string kept = read_text(file());
  fs::remove(file());
  // A folder under the file's name makes the rename fail, and by then save has already written
  // both new secrets to the store.
  fs::create_directory(file());
  EXPECT_TRUE(identity::save(*store_, Identity::fresh()).has_value());
  fs::remove(file());
  // Only the file is restored by hand, so the old token can come back only if save put it back in
  // the store.
  write_text(file(), kept);
  EXPECT_EQ(std::get<RemoteInfo>(remote->start()).token, paired.token);
}

TEST_F(IdentityFiles, WithoutASecretServiceEachRunPairsAfreshAndStoresNothing) {
  // A null store stands for a machine without a secret service.
  auto remote = service(nullptr);
  const RemoteInfo first = std::get<RemoteInfo>(remote->start());
  remote->stop_run();
  // Stopping and starting the same service keeps its token, even though no file was written.
  EXPECT_EQ(std::get<RemoteInfo>(remote->start()).token, first.token);
  EXPECT_FALSE(fs::exists(file()));
}

}  // namespace
}  // namespace ormavel::remote

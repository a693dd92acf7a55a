// The identity against a real Secret Service: run under tests/support/with_keyring.sh.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/testing/eventually.h"
#include "pty/scoped_env_for_test.h"
#include "remote/remote_service.h"

namespace ormavel::remote {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Returns what the command prints, or an empty string when it cannot be started; the exit status
// is not looked at.
std::string run_command(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  if (pipe) ::pclose(pipe);
  return out;
}

/// A program run: its own service over the real store, started as start-up starts it.
std::unique_ptr<RemoteService> launch() {
  RemoteApp app;
  app.hub = std::make_shared<RemoteHub>();
  app.emit = [](std::string_view, const nlohmann::json&) {};
  auto service = std::make_unique<RemoteService>(std::move(app), desktop_credential_store());
  service->autostart();
  // The outcome is not checked here, so each test asserts is_running() itself.
  base::testing::eventually([&] { return service->hub().is_running(); });
  return service;
}

TEST(IdentityKeyring, AnEarlierFileLeftOnComesBackWithItsSecretsNowInTheKeyring) {
  // The process id keeps runs apart in the keyring too, because the account names contain this
  // path.
  const fs::path folder = fs::temp_directory_path() / ("remote-keyring-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  pty::testing::ScopedEnv env;
  env.set("ORMAVEL_REMOTE_CONFIG_DIR", folder.string());
  env.set("ORMAVEL_TEST_REMOTE_BIND", "127.0.0.1");
  // Nothing listens there: the relay link of a run never leaves the machine.
  env.set("ORMAVEL_TEST_RELAY_URL", "ws://127.0.0.1:9");
  const fs::path file = folder / "remote.json";
  // The earlier form: both secrets in the file, the flag on and no port yet.
  std::ofstream(file) << R"({"token":"LegacyToken0123456789abcdefABCDEF","room":"legacyroom","host_key":"LegacyHostKey0123456789abcdefABC","enabled":true})";

  auto first = launch();
  ASSERT_TRUE(first->hub().is_running());
  EXPECT_EQ(first->hub().info()->token, "LegacyToken0123456789abcdefABCDEF");
  EXPECT_EQ(first->hub().info()->room, "legacyroom");
  const std::uint16_t port = first->hub().info()->port;
  // The first service has to be gone before the second launches, since that one is expected to get
  // the same port.
  first.reset();

  std::ifstream in(file);
  // Comparing the whole text shows both that the secrets have left the file and that the port was
  // added.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "{\n  \"room\": \"legacyroom\",\n  \"enabled\": true,\n  \"port\": " + std::to_string(port) + "\n}");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The file was first made by a plain stream; 0600 comes from the temporary file that replaced
  // it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Standard error is joined in so the attributes are found whichever stream the tool prints them
  // on.
  const std::string listed = run_command("secret-tool search --all service com.ormavel.mac.remote 2>&1");
  EXPECT_NE(listed.find("attribute.account = token:" + file.string()), std::string::npos) << listed;
  EXPECT_NE(listed.find("attribute.account = host_key:" + file.string()), std::string::npos) << listed;

  // The next run finds the same pairing in the keyring alone.
  auto second = launch();
  ASSERT_TRUE(second->hub().is_running());
  EXPECT_EQ(second->hub().info()->token, "LegacyToken0123456789abcdefABCDEF");
  // The port comes from the file, so the server must have tried the stored one first.
  EXPECT_EQ(second->hub().info()->port, port);
  second.reset();
  fs::remove_all(folder);
}

}  // namespace
}  // namespace ormavel::remote

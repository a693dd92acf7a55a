/*
 * Tests the HTTP calls against the fixture's fake server and the launch with a shell script in
 * place of the Ollama program. The HTTP tests script a reply, make the call and then look at the
 * requests the server recorded. The launch test starts a real child and reads its state from
 * /proc, so it depends on Linux; the child runs at its own pace, so its progress is polled with
 * eventually.
 */
#include "ai/ollama_local.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <csignal>
#include <functional>
#include <sstream>
#include <thread>

#include "ai/testing/provider_fixture.h"
#include "base/testing/eventually.h"
#include "base/testing/temp_dir.h"

namespace ormavel::ai::ollama {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

class LocalOllama : public testing::ProviderFixture {};

TEST_F(LocalOllama, PingIsTrueOnlyForA2xxAnswerInTime) {
  const std::string closed = closed_url();
  struct Case {
    const char* name;
    Json reply;  // null: nothing scripted
    std::string base;
    bool answers;
  };
  // The first row ends its base in "//" on purpose: the path must still arrive as exactly
  // /api/tags. Rows without a scripted reply get whatever the fake answers by default or never
  // reach it.
  const Case cases[] = {
      {"200", nullptr, fake.url() + "//", true},
      {"404", {{"path", "/api/tags"}, {"status", 404}, {"body", "not here"}}, fake.url(), false},
      {"closed port", nullptr, closed, false},
      {"silent server", {{"path", "/api/tags"}, {"delivery", "hang"}}, fake.url(), false},
      {"not a URL", nullptr, "::", false},
  };
  for (const auto& c : cases) {
    if (!c.reply.is_null()) fake.script(c.reply);
    EXPECT_EQ(ping(context.settings, c.base), c.answers) << c.name;
  }
  for (const auto& request : fake.requests()) {
    EXPECT_EQ(request["method"], "GET");
    EXPECT_EQ(request["path"], "/api/tags");
  }
}

TEST_F(LocalOllama, WarmUpAsksOllamaToLoadTheModelUnlessTheProviderIsClaude) {
  const auto never = [] { return false; };
  warm_up(context.settings, "claude", fake.url(), "m", never);
  EXPECT_TRUE(fake.requests().empty());

  // Only the name "claude" is left out; an empty provider is warmed up like "ollama".
  for (const char* provider : {"proxy", "ollama", ""}) {
    // Forgets the previous provider's request, so that exactly one is expected each time.
    fake.clear();
    warm_up(context.settings, provider, fake.url() + "/", "m", never);
    const Json sent = fake.requests();
    ASSERT_EQ(sent.size(), 1u) << provider;
    EXPECT_EQ(sent[0]["method"], "POST");
    EXPECT_EQ(sent[0]["path"], "/api/generate");
    // Compared as text: the keys are in alphabetical order and there is no white space.
    EXPECT_EQ(sent[0]["body"], R"({"keep_alive":"30m","model":"m"})");
  }
  // Refusals and errors are ignored.
  warm_up(context.settings, "ollama", closed_url(), "m", never);
  fake.script({{"status", 404}, {"body", "model not found"}});
  warm_up(context.settings, "ollama", fake.url(), "missing", never);
}

/// Records its arguments and process id, then becomes a sleeping process whose descriptors
/// are exactly the ones it was started with.
constexpr const char* kFakeOllama = R"SH(#!/bin/sh
printf '%s\n%s\n%s\n' "$$" "$#" "$*" > "$FAKE_OLLAMA_RECORD.part"
mv "$FAKE_OLLAMA_RECORD.part" "$FAKE_OLLAMA_RECORD"
exec sleep 60
)SH";

// Gives "" for a file that cannot be opened, so it can be polled on /proc entries that come and
// go.
std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

using base::testing::eventually;

TEST(OllamaStart, RunsServeDetachedInItsOwnSessionWithNothingInheritedAndReapsIt) {
  base::testing::TempDir dir;
  const fs::path program = dir / "ollama";
  // The temporary stream is closed at the end of this statement; Linux refuses to execute a file
  // that is still open for writing.
  std::ofstream(program) << kFakeOllama;
  fs::permissions(program, fs::perms::owner_all);
  fs::create_directory(dir / "a-folder");
  const fs::path record = dir / "record";
  ::setenv("FAKE_OLLAMA_RECORD", record.c_str(), 1);

  // The first existing file wins: a missing path and a folder are passed over.
  const std::vector<std::string> candidates = {(dir / "missing").string(), (dir / "a-folder").string(),
                                               program.string()};
  EXPECT_EQ(find_ollama(candidates), program.string());
  const int inheritable = ::open("/dev/zero", O_RDONLY);  // not close-on-exec: must not reach the child
  ASSERT_EQ(start_ollama(candidates), std::nullopt);
  ::close(inheritable);
  // The script writes a .part file and renames it, so once the record exists it is complete.
  ASSERT_TRUE(eventually([&] { return fs::exists(record); }));
  ::unsetenv("FAKE_OLLAMA_RECORD");

  std::istringstream lines(read_text(record));
  std::string pid_text, argc, args;
  std::getline(lines, pid_text);
  std::getline(lines, argc);
  std::getline(lines, args);
  EXPECT_EQ(argc, "1");
  EXPECT_EQ(args, "serve");
  // The script recorded its own process id, and exec keeps that id, so it is also the id of the
  // sleep process.
  const pid_t pid = std::stoi(pid_text);
  const fs::path proc = "/proc/" + pid_text;
  // Waits until the shell has become sleep; before that, /proc would show the shell's descriptors,
  // not those of the final process.
  ASSERT_TRUE(eventually([&] { return read_text(proc / "comm") == "sleep\n"; }));

  std::istringstream stat(read_text(proc / "stat"));
  std::string field;
  // The sixth field of /proc/<pid>/stat is the session id. Splitting at white space works because
  // the second field, the program name, is "(sleep)" and holds no space.
  for (int i = 0; i < 6; ++i) stat >> field;
  EXPECT_EQ(field, pid_text) << "a session of its own";
  const auto open_files = [&] {
    std::vector<std::string> fds;
    for (const auto& entry : fs::directory_iterator(proc / "fd")) {
      // A descriptor listed a moment ago may be closed by now; only one still open counts.
      std::error_code closed;
      const fs::path target = fs::read_symlink(entry.path(), closed);
      if (!closed) fds.push_back(entry.path().filename().string() + "=" + target.string());
    }
    // Directory entries come in no fixed order, and the comparison needs one.
    std::sort(fds.begin(), fds.end());
    return fds;
  };
  // sleep opens its locale files for a moment as it starts; an inherited descriptor never goes away.
  const std::vector<std::string> only_null = {"0=/dev/null", "1=/dev/null", "2=/dev/null"};
  // The result is not checked here: the comparison below reads the list again and prints it if it
  // differs.
  eventually([&] { return open_files() == only_null; });
  EXPECT_EQ(open_files(), only_null);

  // Should it end while we run, it is reaped: no zombie is left behind.
  ::kill(pid, SIGTERM);
  // A zombie keeps its /proc folder until its parent waits for it, so the folder disappears only
  // once the exit status has been collected.
  EXPECT_TRUE(eventually([&] { return !fs::exists(proc); }));
}

TEST(OllamaStart, TellsAMissingProgramFromOneThatCannotStart) {
  base::testing::TempDir dir;
  EXPECT_EQ(find_ollama({(dir / "none").string()}), std::nullopt);
  EXPECT_EQ(start_ollama({(dir / "none").string()}), "Ollama が見つかりません。先に Ollama を入れてください");
  EXPECT_EQ(start_ollama({}), "Ollama が見つかりません。先に Ollama を入れてください");

  const fs::path not_executable = dir / "ollama";
  std::ofstream(not_executable) << "#!/bin/sh\n";
  // Readable but not executable: find_ollama accepts it as a regular file, so the failure has to
  // come from the spawn.
  fs::permissions(not_executable, fs::perms::owner_read | fs::perms::owner_write);
  const auto failure = start_ollama({not_executable.string()});
  ASSERT_TRUE(failure);
  // The rest is the system's error text, so only our own part is compared.
  EXPECT_TRUE(failure->starts_with("Ollamaの起動に失敗しました: ")) << *failure;
}

}  // namespace
}  // namespace ormavel::ai::ollama

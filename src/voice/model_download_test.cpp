/*
 * Downloads small made-up models from a scripted local server and checks the files, messages,
 * percentages and requests that result. The fixture builds fresh settings, folder and server for
 * each test. The first tests call download_model directly, the later ones go through VoiceState or
 * the command dispatcher. A script names the server's behaviour for the coming requests in order,
 * so a test sets it before it downloads.
 */
#include "voice/model_download.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "base/testing/eventually.h"
#include "base/testing/temp_dir.h"
#include "core/dispatcher.h"
#include "host/testing/fake_window_host.h"
#include "voice/voice_commands.h"
#include "voice/model_files.h"
#include "voice/testing/fake_model_server.h"
#include "voice/voice_state.h"

namespace ormavel::voice {
namespace {

namespace fs = std::filesystem;
using base::testing::TempDir;
using testing::FakeModelServer;

// The "truncate" delivery breaks off at half of this, which is where the 150000 in the expected
// ranges comes from.
constexpr std::uint64_t kSize = 300'000;

class ModelDownload : public ::testing::Test {
 protected:
  TempDir dir;
  FakeModelServer server;
  VoiceSettings settings;
  // Held while a percentage is added. The tests read events without it, after download has
  // returned.
  std::mutex events_mutex;
  std::vector<int> events;

  void SetUp() override {
    settings.models = {server.serve("fast", "ggml-base-q5_1.bin", kSize),
                       server.serve("standard", "ggml-small-q5_1.bin", kSize + 1),
                       server.serve("accurate", "ggml-large-v3-turbo-q5_0.bin", kSize + 2)};
    settings.models_dir = dir / "models";
    settings.stall_window = std::chrono::seconds(3);  // a busy machine may pause a live download that long
    // The server is reached over plain http, which the default https rule would refuse before any
    // request.
    settings.allow_loopback_http = true;
  }

  const VoiceModelSpec& fast() const { return settings.models[0]; }
  fs::path model_file() const { return *settings.models_dir / fast().file; }
  fs::path part_file() const { return model::part_path(model_file()); }

  // The stopping hook is left empty, which the downloader treats as not stopping.
  std::optional<std::string> download() {
    return model::download_model(settings, fast(), model_file(), {[this](int p) {
                                                                     std::lock_guard lock(events_mutex);
                                                                     events.push_back(p);
                                                                   },
                                                                   {}});
  }
  bool part_exists() const { return fs::exists(part_file()); }
};

struct DownloadCase {
  const char* name;
  std::vector<std::string> deliveries;
  const char* failure;  // start of the message; null: success
  bool part_kept;
};

// Each row is one delivery and what it leaves behind. Wrong content and a 404 leave no part file;
// a transfer that breaks off or stalls keeps its part for the next try.
TEST_F(ModelDownload, OneAttemptPerServerBehaviour) {
  const std::vector<DownloadCase> cases = {
      {"whole", {"whole"}, nullptr, false},
      {"chunked", {"chunked"}, nullptr, false},
      {"redirected", {"redirect"}, nullptr, false},
      {"404", {"notfound"}, "ダウンロード失敗: 404 Not Found", false},
      {"one byte corrupted", {"corrupt"}, model::kInvalidContent, false},
      {"a huge length", {"huge"}, model::kInvalidContent, false},
      {"truncated", {"truncate"}, "ダウンロード読み取り失敗: ", true},
      {"stalled", {"stall"}, "ダウンロード読み取り失敗: under 1 KB/s", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the part file of the row before, which would otherwise be resumed and change the
    // request.
    fs::remove_all(*settings.models_dir);
    events.clear();
    server.script(c.deliveries);
    const auto failure = download();
    if (!c.failure) {
      ASSERT_FALSE(failure) << *failure;
      EXPECT_EQ(model::sha256_of_file(model_file()), fast().sha256);
      ASSERT_FALSE(events.empty());
      EXPECT_EQ(events.back(), 100);
      // The last event is the final 100; the ones before it have to rise strictly and stay within
      // 1 to 99.
      for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        EXPECT_GT(events[i], 0);
        EXPECT_LE(events[i], 99);
        if (i > 0) {
          EXPECT_GT(events[i], events[i - 1]);
        }
      }
      // Without a length there is nothing to count against: only the final 100.
      if (c.deliveries[0] == "chunked") EXPECT_EQ(events, std::vector<int>{100});
      else EXPECT_GT(events.size(), 1u);
    } else {
      ASSERT_TRUE(failure);
      // rfind at position 0 tests for a prefix, so the variable end of a message does not matter.
      EXPECT_EQ(failure->rfind(c.failure, 0), 0u) << *failure;
      EXPECT_FALSE(fs::exists(model_file()));
      // 100 is sent only after the rename, so a failed download must not have reported it.
      EXPECT_TRUE(events.empty() || events.back() < 100);
    }
    EXPECT_EQ(part_exists(), c.part_kept);
  }
}

// The first download breaks halfway and the second meets the server behaviour under test. All
// three rows must end with the right hash, and the recorded ranges show how they got there.
TEST_F(ModelDownload, ABrokenDownloadResumesOnlyWhereTheServerFits) {
  struct Case {
    const char* name;
    std::string second;
    // "badrange" costs a third request, sent without a range after the misfitting reply was
    // dropped.
    std::vector<std::string> ranges;  // of every request, "" for none
  } cases[] = {
      {"206 that fits: only the rest is asked for", "whole", {"", "bytes=150000-"}},
      {"range ignored: the whole file again", "ignorerange", {"", "bytes=150000-"}},
      {"206 from elsewhere: starts over", "badrange", {"", "bytes=150000-", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(*settings.models_dir);
    // The ranges of all recorded requests are compared below, so the log has to be empty at the
    // start of a row.
    server.clear();
    server.script({"truncate", c.second});
    ASSERT_TRUE(download());
    // Shows that the break left something to resume; otherwise the second request would carry no
    // range.
    EXPECT_EQ(fs::file_size(part_file()), kSize / 2);
    const auto failure = download();
    ASSERT_FALSE(failure) << *failure;
    EXPECT_EQ(model::sha256_of_file(model_file()), fast().sha256);
    EXPECT_FALSE(part_exists());
    std::vector<std::string> ranges;
    // A request without the header is recorded as JSON null and becomes "" for the comparison.
    for (const auto& r : server.requests()) ranges.push_back(r.at("range").is_null() ? "" : r.at("range").get<std::string>());
    EXPECT_EQ(ranges, c.ranges);
  }
}

TEST_F(ModelDownload, PlainHttpOnlyWhereTheBuildAllowsIt) {
  settings.allow_loopback_http = false;
  const auto failure = download();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->rfind("ダウンロード接続に失敗: only https", 0), 0u) << *failure;
  // The refusal has to come before any connection is made, not after a reply.
  EXPECT_TRUE(server.requests().empty());
}

// Two threads ask for the same model at once, yet the server may see one request, and both callers
// must get success. A later call finds the file and must neither download nor report progress.
TEST_F(ModelDownload, TheStateDownloadsOnceForTwoCallersAndNeverForAnExistingFile) {
  VoiceState state(settings);
  server.script({"slow"});
  // Success is an empty optional, so the results start with a text; a thread that wrote nothing
  // would then fail the checks.
  std::optional<std::string> first = "unset", second = "unset";
  std::thread a([&] { first = state.download("fast", [](int) {}); });
  // The second caller comes while the first one's slow download runs.
  EXPECT_TRUE(base::testing::eventually([&] { return server.requests().size() == 1; }));
  // Started only once the server has seen the first request, so the two calls overlap.
  std::thread b([&] { second = state.download("fast", [](int) {}); });
  a.join();
  b.join();
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(model::sha256_of_file(model_file()), fast().sha256);
  EXPECT_TRUE(state.model_ready("fast"));

  int events_seen = 0;
  EXPECT_FALSE(state.download("fast", [&](int) { ++events_seen; }));
  EXPECT_EQ(events_seen, 0);
  EXPECT_EQ(server.requests().size(), 1u);
}

// Takes the route of a real call: the dispatcher runs the command, progress goes out as window
// events, and the answer comes through the responder.
TEST_F(ModelDownload, TheCommandSendsItsPercentagesToEveryWindow) {
  core::ManagedState managed;
  managed.manage("VoiceState", std::make_shared<VoiceState>(settings));
  host::Runtime runtime(1);
  core::Dispatcher dispatcher(managed, runtime);
  register_voice_commands(dispatcher);
  host::testing::FakeWindowHost windows;
  auto call = [&] {
    std::promise<std::pair<bool, core::Json>> answer;
    // The answer may come from another thread; waiting on the future also ensures that the events
    // are complete before they are read.
    auto future = answer.get_future();
    host::Invoke inv{"voice_download_model", {{"model", "fast"}}, "main",
                     host::Responder([&answer](bool ok, core::Json v) { answer.set_value({ok, std::move(v)}); })};
    dispatcher.dispatch(inv, windows);
    return future.get();
  };
  const auto [ok, value] = call();
  ASSERT_TRUE(ok) << value;
  // Success carries no value, only JSON null.
  EXPECT_EQ(value, nullptr);
  std::vector<int> percents;
  for (const auto& e : windows.events) {
    // The target "*" addresses all windows, not just "main", which made the call.
    EXPECT_EQ(e.target, "*");
    EXPECT_EQ(e.event, "voice://download");
    percents.push_back(e.payload.get<int>());
  }
  ASSERT_GT(percents.size(), 1u);
  EXPECT_EQ(percents.back(), 100);

  windows.events.clear();
  EXPECT_TRUE(call().first);
  EXPECT_TRUE(windows.events.empty()) << "the file is there: nothing to report";
  EXPECT_EQ(server.requests().size(), 1u);
  // Stops the state's threads while the dispatcher, runtime and windows they may use still exist.
  managed.get<VoiceState>().threads().shut_down();
}

// Size, magic and hash are correct here, so the download succeeds and the fault shows only on
// loading. The load has to fail with a message and delete the file, so that the model no longer
// counts as ready, and the test process has to live through it.
TEST_F(ModelDownload, AModelThatPassesItsChecksButDoesNotLoadIsDeletedAndTheProgramGoesOn) {
  constexpr std::string_view kDeleted = "音声モデルが壊れていたため削除しました。もう一度お試しください: ";
  const struct {
    const char* header;
    const char* why;
  } cases[] = {
      {"refused", "whisper.cpp could not read the model file"},
      {"aborting", "whisper.cpp ended while reading the model file"},
  };
  // Loading is first tried in this helper program, so a model that makes whisper.cpp abort ends
  // the helper and not the test.
  settings.model_checker = fs::path(ORMAVEL_MODEL_CHECK);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    // Serves the model again with the header under test; the returned spec pins the hash of
    // exactly these bytes.
    settings.models[0] = server.serve("fast", "ggml-base-q5_1.bin", kSize, c.header);
    VoiceState state(settings);
    ASSERT_EQ(state.download("fast", [](int) {}), std::nullopt);
    ASSERT_TRUE(state.model_ready("fast"));
    const auto loaded = state.get_or_load_model(fast());
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().rfind(std::string(kDeleted) + c.why, 0), 0u) << loaded.error();
    EXPECT_FALSE(fs::exists(model_file()));
    EXPECT_FALSE(state.model_ready("fast"));
  }
}

// No key, "standard" and an unknown key all lead to the standard model's file, while the other two
// known keys look for their own.
TEST_F(ModelDownload, ReadinessLooksForTheChosenModelsFile) {
  VoiceState state(settings);
  fs::create_directories(*settings.models_dir);
  // One byte is enough: readiness asks whether the file exists, not whether its contents are
  // right.
  std::ofstream(*settings.models_dir / "ggml-small-q5_1.bin") << "x";
  for (const std::optional<std::string>& key : {std::optional<std::string>(), std::optional<std::string>("standard"),
                                               std::optional<std::string>("other")})
    EXPECT_TRUE(state.model_ready(key));
  EXPECT_FALSE(state.model_ready("fast"));
  EXPECT_FALSE(state.model_ready("accurate"));
}

}  // namespace
}  // namespace ormavel::voice

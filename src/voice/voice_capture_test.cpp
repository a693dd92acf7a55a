// Real recording through PortAudio: the whole program runs under tests/support/with_audio.sh,
// whose private sound server's silent speaker is the default microphone. The one test named
// NoInputDevice runs outside it, where the machine has no microphone at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <thread>

#include "base/testing/eventually.h"
#include "base/testing/temp_dir.h"
#include "core/dispatcher.h"
#include "host/testing/fake_window_host.h"
#include "voice/voice_commands.h"
#include "voice/voice_state.h"

namespace ormavel::voice {
namespace {

using base::testing::TempDir;
using namespace std::chrono_literals;

/// Says the text into the private server's speaker (and so into the microphone); returns when done.
void speak(const std::string& text) {
  ASSERT_EQ(std::system(("espeak-ng --stdout '" + text + "' | paplay").c_str()), 0);
}

VoiceSettings settings_in(const TempDir& dir, std::chrono::milliseconds limit = std::chrono::minutes(5)) {
  VoiceSettings s;
  s.models = {{"fast", "ggml-base-q5_1.bin", "https://models.invalid/", 4, 8, ""},
              {"standard", "ggml-small-q5_1.bin", "https://models.invalid/", 4, 8, ""},
              {"accurate", "ggml-large-v3-turbo-q5_0.bin", "https://models.invalid/", 4, 8, ""}};
  s.models_dir = dir / "models";  // empty: no model is there
  s.record_limit = limit;
  return s;
}

TEST(Capture, SpeechPassesTheSilenceTestAndAsksForTheMissingModel) {
  TempDir dir;
  VoiceState state(settings_in(dir));
  ASSERT_EQ(state.recorder().start(), std::nullopt);
  EXPECT_EQ(state.recorder().start(), "すでに録音中です");
  speak("git status");
  const auto text = state.stop_and_transcribe("en", "fast");
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error(), "音声認識モデルが未取得です");
  EXPECT_EQ(state.stop_and_transcribe("en", "fast").error(), "録音していません");
}

TEST(Capture, SilenceGivesNoTextAndLoadsNoModel) {
  TempDir dir;
  VoiceState state(settings_in(dir));
  ASSERT_EQ(state.recorder().start(), std::nullopt);
  std::this_thread::sleep_for(500ms);
  const auto text = state.stop_and_transcribe("ja", "fast");
  ASSERT_TRUE(text.ok()) << text.error();  // a load would have answered that no model is there
  EXPECT_EQ(text.value(), "");
}

TEST(Capture, AForgottenRecordingClosesTheMicrophoneAndTheNextStartBegins) {
  TempDir dir;
  VoiceState state(settings_in(dir, 1000ms));
  ASSERT_EQ(state.recorder().start(), std::nullopt);
  std::this_thread::sleep_for(2500ms);
  // The recording waited for the stop, and holds no more than the limit's worth, however late the
  // thread that ended it ran.
  auto taken = state.recorder().stop();
  ASSERT_TRUE(taken.ok()) << taken.error();
  const auto& r = taken.value();
  EXPECT_LE(r.samples.size(), static_cast<std::size_t>(r.sample_rate * r.channels));

  ASSERT_EQ(state.recorder().start(), std::nullopt);
  // Once the limit has ended it, an ended recording is dropped, not "already recording".
  EXPECT_TRUE(base::testing::eventually([&] { return state.recorder().start() == std::nullopt; }));
  EXPECT_TRUE(state.recorder().stop().ok());
}

TEST(Capture, TheStartRunsOnAWorkerWhileOtherCommandsAreAnswered) {
  TempDir dir;
  core::ManagedState managed;
  managed.manage("VoiceState", std::make_shared<VoiceState>(settings_in(dir)));
  host::Runtime runtime(2);
  core::Dispatcher dispatcher(managed, runtime);
  register_voice_commands(dispatcher);
  host::testing::FakeWindowHost windows;

  struct Answer {
    bool ok;
    core::Json value;
    std::thread::id thread;
  };
  auto call = [&](const char* name, core::Json args) {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto future = promise->get_future();
    host::Invoke inv{name, std::move(args), "main", host::Responder([promise](bool ok, core::Json v) {
                       promise->set_value({ok, std::move(v), std::this_thread::get_id()});
                     })};
    EXPECT_TRUE(dispatcher.dispatch(inv, windows));
    return future;
  };
  auto started = call("voice_start", core::Json::object());
  auto ready = call("voice_model_ready", {{"model", "fast"}});
  ASSERT_EQ(ready.wait_for(0s), std::future_status::ready) << "answered on the calling thread";
  EXPECT_EQ(ready.get().value, false);
  const Answer start = started.get();
  EXPECT_TRUE(start.ok) << start.value;
  EXPECT_NE(start.thread, std::this_thread::get_id()) << "the start waited on a worker";
  auto stopped = call("voice_stop", {{"language", "en"}, {"model", "fast"}});
  const Answer stop = stopped.get();
  EXPECT_TRUE(stop.ok) << stop.value;  // silence: no text, no model needed
  EXPECT_EQ(stop.value, "");
}

TEST(Capture, NoInputDevice) {
  TempDir dir;
  VoiceState state(settings_in(dir));
  EXPECT_EQ(state.recorder().start(), "マイクが見つかりません");
}

}  // namespace
}  // namespace ormavel::voice

/*
 * Binds four command names to the shared VoiceState and turns its results into replies. The
 * readiness query is answered within the call and the start runs on a worker. Download and stop
 * hand their work to the state's own threads and answer later through the responder.
 */
#include "voice/voice_commands.h"

#include "voice/voice_state.h"

namespace ormavel::voice {
namespace {

using core::CallContext;
using core::CommandResult;
using core::Json;
using Key = std::optional<std::string>;

constexpr const char* kDownloadEvent = "voice://download";

}  // namespace

void register_voice_commands(core::Dispatcher& dispatcher) {
  dispatcher.add_sync<Key>("voice_model_ready", {"model"}, [](CallContext& c, Key model) -> CommandResult {
    return Json(c.state.get<VoiceState>().model_ready(model));
  });

  dispatcher.add_deferred<Key>("voice_download_model", {"model"},
                               [](CallContext& c, const host::Responder& responder, Key model) {
    // The job holds its own shared_ptr and a copy of the responder, because this handler returns
    // before the job ends; c must not be captured by it.
    auto voice = c.state.shared<VoiceState>();
    host::WindowHost* windows = &c.windows;  // lives for the run; the threads end before it
    voice->threads().run([voice, windows, responder, model] {
      const auto failure = voice->download(model, [windows](int percent) { windows->emit_all(kDownloadEvent, percent); });
      // A value here is the failure message; an empty optional means success and resolves with
      // null.
      if (failure) responder.reject(*failure);
      else responder.resolve(nullptr);
    });
  });

  // Waits up to 5 s for the microphone: on a worker, never on the main loop.
  dispatcher.add_async<>("voice_start", {}, [](CallContext& c) -> CommandResult {
    const auto failure = c.state.get<VoiceState>().recorder().start();
    return failure ? CommandResult::fail(*failure) : CommandResult(nullptr);
  });

  dispatcher.add_deferred<Key, Key>("voice_stop", {"language", "model"},
                                    [](CallContext& c, const host::Responder& responder, Key language, Key model) {
    auto voice = c.state.shared<VoiceState>();
    voice->threads().run([voice, responder, language, model] {
      auto text = voice->stop_and_transcribe(language, model);
      if (text.ok()) responder.resolve(text.value());
      else responder.reject(text.error());
    });
  });
}

}  // namespace ormavel::voice

#include "voice/recorder.h"

#include <portaudio.h>

#include <algorithm>
#include <future>
#include <iostream>

namespace ormavel::voice::record {
namespace {

using Clock = std::chrono::steady_clock;
using daemon_core::Outcome;

constexpr auto kStartWait = std::chrono::seconds(5);
constexpr auto kPoll = std::chrono::milliseconds(50);

// PortAudio's set-up and tear-down are not thread-safe, and a late capture thread of a timed-out
// start may close its stream while a new start opens the library.
std::mutex& library_mutex() {
  static std::mutex m;
  return m;
}

/// What the real-time callback touches: the list, the number of channels in a frame, and how many
/// samples the limit allows (the thread that ends a forgotten recording may run late).
struct CallbackTarget {
  std::shared_ptr<SampleList> list;
  int channels = 1;
  std::size_t capacity = 0;
};

// Runs on PortAudio's real-time thread: an append and nothing else.
int on_samples(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags,
               void* user) {
  const auto& target = *static_cast<const CallbackTarget*>(user);
  if (!input) return paContinue;
  const auto* first = static_cast<const float*>(input);
  std::lock_guard lock(target.list->mutex);
  auto& samples = target.list->samples;
  const std::size_t room = target.capacity - std::min(target.capacity, samples.size());
  samples.insert(samples.end(), first, first + std::min<std::size_t>(room, frames * target.channels));
  return paContinue;
}

std::string pa_text(PaError error) { return Pa_GetErrorText(error); }

struct InputChoice {
  PaDeviceIndex device = paNoDevice;
  double sample_rate = 0;
  int channels = 0;
  PaTime latency = 0;
};

/// The default input's configuration, with the library left open; or the message.
Outcome<InputChoice> open_default_input() {
  std::lock_guard lock(library_mutex());
  if (const PaError e = Pa_Initialize(); e != paNoError)
    return Outcome<InputChoice>::failure("マイクを使えませんでした: " + pa_text(e));
  const PaDeviceIndex device = Pa_GetDefaultInputDevice();
  const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
  if (!info || info->maxInputChannels < 1) {
    Pa_Terminate();
    return Outcome<InputChoice>::failure("マイクが見つかりません");
  }
  // Speech needs no more than two channels; the louder one is used.
  return Outcome<InputChoice>::success(
      {device, info->defaultSampleRate, std::min(info->maxInputChannels, 2), info->defaultLowInputLatency});
}

/// The capture thread: opens and starts the stream, reports, then holds it open until the flag
/// falls or the limit passes. Owns one PortAudio initialisation.
void capture(InputChoice input, std::shared_ptr<std::atomic<bool>> running, std::shared_ptr<SampleList> list,
             std::promise<std::optional<std::string>> report, std::chrono::milliseconds limit) {
  const auto limit_samples = input.sample_rate * input.channels * std::chrono::duration<double>(limit).count();
  CallbackTarget target{list, input.channels, static_cast<std::size_t>(limit_samples)};
  PaStream* stream = nullptr;
  {
    std::lock_guard lock(library_mutex());
    PaStreamParameters params{input.device, input.channels, paFloat32, input.latency, nullptr};
    PaError e = Pa_OpenStream(&stream, &params, nullptr, input.sample_rate, paFramesPerBufferUnspecified, paNoFlag,
                              on_samples, &target);
    if (e == paNoError) {
      e = Pa_StartStream(stream);
      if (e != paNoError) Pa_CloseStream(stream);
    }
    if (e != paNoError) {
      Pa_Terminate();
      report.set_value("録音を開始できませんでした: " + pa_text(e));
      return;
    }
  }
  report.set_value(std::nullopt);

  const auto started = Clock::now();
  bool told = false;
  while (running->load()) {
    std::this_thread::sleep_for(kPoll);
    if (Clock::now() - started >= limit) {
      running->store(false);  // forgotten: the microphone closes, the samples wait for the stop
      break;
    }
    if (!told && Pa_IsStreamActive(stream) != 1) {
      std::cerr << "[PortAudio] 入力エラー: the input stream stopped\n";
      told = true;
    }
  }
  std::lock_guard lock(library_mutex());
  Pa_AbortStream(stream);
  Pa_CloseStream(stream);
  Pa_Terminate();
}

}  // namespace

Recorder::~Recorder() {
  std::lock_guard lock(mutex_);
  if (current_.running) current_.running->store(false);
  if (current_.thread.joinable()) current_.thread.join();
}

std::optional<std::string> Recorder::start() {
  std::lock_guard lock(mutex_);
  if (current_.running) {
    if (current_.running->load()) return "すでに録音中です";
    // A recording that ended itself at the limit and was never stopped: dropped.
    if (current_.thread.joinable()) current_.thread.join();
    current_ = Recording{};
  }
  auto input = open_default_input();
  if (!input.ok()) return input.error();

  auto running = std::make_shared<std::atomic<bool>>(true);
  auto list = std::make_shared<SampleList>();
  std::promise<std::optional<std::string>> report;
  auto reported = report.get_future();
  std::thread thread;
  try {
    thread = std::thread(capture, input.value(), running, list, std::move(report), limit_);
  } catch (const std::system_error& e) {
    std::lock_guard library(library_mutex());
    Pa_Terminate();
    return "録音を開始できませんでした: " + std::string(e.what());
  }

  std::optional<std::string> outcome = "録音の開始確認がタイムアウトしました";
  if (reported.wait_for(kStartWait) == std::future_status::ready) {
    try {
      outcome = reported.get();
    } catch (const std::future_error&) {
      // The thread ended without a report.
    }
    if (!outcome) {
      if (current_.thread.joinable()) current_.thread.detach();
      current_ = Recording{running, list, std::move(thread), static_cast<std::uint32_t>(input.value().sample_rate),
                           static_cast<std::uint16_t>(input.value().channels)};
      return std::nullopt;
    }
  }
  running->store(false);
  thread.detach();  // sees the flag within 50 ms and closes whatever it opened
  return outcome;
}

Outcome<TakenRecording> Recorder::stop() {
  Recording taken;
  {
    std::lock_guard lock(mutex_);
    if (!current_.running) return Outcome<TakenRecording>::failure("録音していません");
    if (!current_.samples) return Outcome<TakenRecording>::failure("録音データがありません");
    taken = std::move(current_);
    current_ = Recording{};
  }
  taken.running->store(false);
  if (taken.thread.joinable()) taken.thread.join();
  TakenRecording out;
  {
    std::lock_guard lock(taken.samples->mutex);
    out.samples = taken.samples->samples;
  }
  out.sample_rate = taken.sample_rate;
  out.channels = taken.channels;
  return Outcome<TakenRecording>::success(std::move(out));
}

}  // namespace ormavel::voice::record

#pragma once
// The microphone between voice_start and voice_stop: PortAudio's default input, 32-bit float
// samples appended by its callback, a capture thread that holds the stream open. A recording
// nobody stops closes the microphone by itself after the limit; its samples wait for the stop.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "daemon-core/outcome.h"

namespace ormavel::voice::record {

/// Every sample the microphone delivered, channels interleaved.
struct SampleList {
  std::mutex mutex;
  std::vector<float> samples;
};

struct TakenRecording {
  std::vector<float> samples;
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
};

class Recorder {
 public:
  explicit Recorder(std::chrono::milliseconds limit) : limit_(limit) {}
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  /// Opens the microphone; returns once the capture thread reported (at most 5 s). Null when it
  /// records, else the message.
  [[nodiscard]] std::optional<std::string> start();
  /// Ends the recording (closing the microphone if still open) and hands its samples over.
  [[nodiscard]] daemon_core::Outcome<TakenRecording> stop();

 private:
  struct Recording {
    std::shared_ptr<std::atomic<bool>> running;
    std::shared_ptr<SampleList> samples;
    std::thread thread;
    std::uint32_t sample_rate = 0;
    std::uint16_t channels = 0;
  };

  std::chrono::milliseconds limit_;
  std::mutex mutex_;  // held by start for its whole run, so a stop waits for it
  Recording current_;
};

}  // namespace ormavel::voice::record

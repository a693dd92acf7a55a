// Preparing a recording for the recogniser: a minute of 48 kHz stereo speech-like sound (the
// microphone's usual shape) through channel pick, offset removal, the 49-tap low-pass, resampling
// to 16 kHz and levelling. Prints the time per minute of audio and the real-time factor, for a
// minute and for five (the longest recording): the work should grow linearly.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "voice/audio_prepare.h"

namespace {

std::vector<float> recording(double seconds) {
  constexpr std::uint32_t kRate = 48000;
  const auto frames = static_cast<std::size_t>(seconds * kRate);
  std::vector<float> x(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // A voice-band mix with a slow swell on the right channel, near silence on the left.
    const double v = 0.3 * std::sin(2 * std::numbers::pi * 220 * t) + 0.1 * std::sin(2 * std::numbers::pi * 1700 * t);
    x[2 * i] = static_cast<float>(0.001 * v);
    x[2 * i + 1] = static_cast<float>(v * (0.5 + 0.5 * std::sin(t)));
  }
  return x;
}

double best_seconds(const std::vector<float>& x, int rounds) {
  double best = 1e9;
  for (int r = 0; r < rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    const auto out = ormavel::voice::audio::prepare(x, 48000, 2);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (out.samples.empty()) std::printf("unexpected empty result\n");
    best = std::min(best, s);
  }
  return best;
}

}  // namespace

int main() {
  for (const double minutes : {1.0, 5.0}) {
    const auto x = recording(minutes * 60);
    const double s = best_seconds(x, minutes < 2 ? 5 : 2);
    std::printf("prepare, %.0f min of 48 kHz stereo: %.3f s (%.3f s per minute, %.0fx real time)\n", minutes, s,
                s / minutes, minutes * 60 / s);
  }
  return 0;
}

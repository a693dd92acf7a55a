#pragma once
// A recording as the speech recogniser wants it: one channel, 16 kHz, levelled, at least a second.
#include <cstdint>
#include <span>
#include <vector>

namespace ormavel::voice::audio {

inline constexpr std::uint32_t kTargetRate = 16000;

struct PreparedAudio {
  std::vector<float> samples;  ///< mono, 16 kHz, within -1..1
  float rms = 0;               ///< of the resampled signal, before levelling and padding
};

/// Picks the loudest channel, removes a DC offset, resamples to 16 kHz, levels and pads.
[[nodiscard]] PreparedAudio prepare(std::span<const float> samples, std::uint32_t sample_rate, std::uint16_t channels);

}  // namespace ormavel::voice::audio

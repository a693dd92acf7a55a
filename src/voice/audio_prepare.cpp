/*
 * Turns interleaved samples of any rate into one levelled 16 kHz channel. prepare runs the steps
 * in a fixed order: choose a channel, remove its offset, resample, measure the RMS, level, pad.
 * The helpers rely on that order, since remove_offset and low_pass need at least one sample and
 * the RMS has to be taken before the gain and the padding change it.
 */
#include "voice/audio_prepare.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace ormavel::voice::audio {
namespace {

constexpr float kTwoPi = 6.2831855F;
constexpr int kTaps = 49;
constexpr int kHalf = 24;

// Channels are compared by their sum of squares. Only a strictly greater sum replaces the best
// one, so a tie keeps the lower channel.
std::vector<float> loudest_channel(std::span<const float> x, std::size_t c) {
  if (c == 1) return {x.begin(), x.end()};
  std::size_t best = 0;
  float best_energy = 0;
  for (std::size_t k = 0; k < c; ++k) {
    float energy = 0;
    for (std::size_t i = k; i < x.size(); i += c) energy += x[i] * x[i];
    if (k == 0 || energy > best_energy) {
      best = k;
      best_energy = energy;
    }
  }
  std::vector<float> mono;
  for (std::size_t i = best; i < x.size(); i += c) mono.push_back(x[i]);
  return mono;
}

void remove_offset(std::vector<float>& x) {
  float sum = 0;
  for (float v : x) sum += v;
  // Divides by the sample count, so x must not be empty; prepare returns before this when it is.
  const float mean = sum / static_cast<float>(x.size());
  if (std::fabs(mean) < 0.000001F) return;
  for (float& v : x) v -= mean;
}

// A windowed-sinc low-pass filter. The cutoff is a fraction of the input rate, a tenth below half
// the target rate: 48 kHz has ratio 3, so fc is 0.5 / 3 * 0.9 = 0.15, which is 7200 Hz.
std::array<float, kTaps> low_pass_taps(double ratio) {
  float fc = static_cast<float>(0.5 / ratio) * 0.9F;
  fc = std::clamp(fc, 0.01F, 0.5F);
  std::array<float, kTaps> h{};
  float sum = 0;
  for (int k = 0; k < kTaps; ++k) {
    const int m = k - kHalf;
    // The centre tap is the limit of sin(x)/x; the general formula would divide zero by zero
    // there.
    const float ideal = m == 0 ? 2 * fc
                               : 2 * fc * std::sin(kTwoPi * fc * static_cast<float>(m)) /
                                     (kTwoPi * fc * static_cast<float>(m));
    // A Hamming window; 48 is kTaps - 1, so both end taps get the same weight of 0.08.
    const float window = 0.54F - 0.46F * std::cos(kTwoPi * static_cast<float>(k) / 48.0F);
    h[k] = ideal * window;
    sum += h[k];
  }
  // Taps that sum to 1 let a constant level through unchanged.
  for (float& tap : h) tap /= sum;
  return h;
}

std::vector<float> low_pass(const std::vector<float>& x, double ratio) {
  const auto h = low_pass_taps(ratio);
  const auto n = static_cast<std::ptrdiff_t>(x.size());
  std::vector<float> y(x.size());
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    float acc = 0;
    // Beyond either end the first or last sample is repeated, so the output keeps the input's
    // length without fading at the edges.
    for (int k = 0; k < kTaps; ++k) acc += x[std::clamp<std::ptrdiff_t>(i - kHalf + k, 0, n - 1)] * h[k];
    y[i] = acc;
  }
  return y;
}

std::vector<float> resample(std::vector<float> x, std::uint32_t rate) {
  if (rate == kTargetRate) return x;
  if (rate == 0) return {};  // no device reports this; nothing sensible comes out of it
  const double ratio = static_cast<double>(rate) / kTargetRate;
  // Only a falling rate can fold high tones into the band, so a rising one skips the filter.
  const std::vector<float> y = ratio > 1 ? low_pass(x, ratio) : std::move(x);
  const std::size_t n = y.size();
  // Rounding down keeps every read position inside y. Two samples at 48 kHz give 2 / 3, hence no
  // output at all.
  const auto m = static_cast<std::size_t>(std::floor(static_cast<double>(n) / ratio));
  std::vector<float> out(m);
  for (std::size_t j = 0; j < m; ++j) {
    const double p = static_cast<double>(j) * ratio;
    const auto i = static_cast<std::size_t>(std::floor(p));
    // Linear interpolation: from 8 kHz the ratio is 0.5, so output 1 sits at 0.5, halfway between
    // y[0] and y[1].
    const auto t = static_cast<float>(p - static_cast<double>(i));
    const float a = y[i];
    const float b = i + 1 < n ? y[i + 1] : a;
    out[j] = a + (b - a) * t;
  }
  return out;
}

void level(std::vector<float>& x) {
  float peak = 0;
  for (float v : x) peak = std::max(peak, std::fabs(v));
  if (peak < 0.0001F) return;
  // The peak is brought to 0.95 but at most eightfold: 0.5 gets 1.9, while 0.05 would need 19 and
  // gets 8.
  const float gain = std::min(0.95F / peak, 8.0F);
  // Also leaves out gains below 1, so loud signals are not turned down.
  if (gain <= 1.01F) return;
  for (float& v : x) v = std::clamp(v * gain, -1.0F, 1.0F);
}

}  // namespace

PreparedAudio prepare(std::span<const float> samples, std::uint32_t sample_rate, std::uint16_t channels) {
  std::vector<float> mono = loudest_channel(samples, channels == 0 ? 1 : channels);
  if (mono.empty()) return {};
  remove_offset(mono);
  std::vector<float> out = resample(std::move(mono), sample_rate);
  if (out.empty()) return {};
  float squares = 0;
  for (float v : out) squares += v * v;
  const float rms = std::sqrt(squares / static_cast<float>(out.size()));
  level(out);
  // The silence goes in last, so it counts neither in the RMS nor in the levelling.
  if (out.size() < kTargetRate) out.resize(kTargetRate, 0.0F);
  return {std::move(out), rms};
}

}  // namespace ormavel::voice::audio

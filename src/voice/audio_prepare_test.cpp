/*
 * Runs prepare on synthetic constants and sine tones and checks length, RMS, peak and frequency
 * content. Tones make the expected numbers computable: a sine of amplitude A has an RMS of A
 * divided by the square root of 2. Because the returned RMS is measured before levelling, the
 * tests use it to see the channel choice, the offset removal and the filter without the gain, and
 * use the samples themselves for gain, padding and pitch.
 */
#include "voice/audio_prepare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace ormavel::voice::audio {
namespace {

std::vector<float> constant(std::size_t n, float v) { return std::vector<float>(n, v); }

// The phase starts at zero, so the first sample is 0 and the second is positive for the tones used
// here.
std::vector<float> sine(double hz, std::uint32_t rate, double seconds, float amplitude) {
  std::vector<float> x(static_cast<std::size_t>(rate * seconds));
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  return x;
}

/// A tone at peak `peak` on 0.5 s of 16 kHz input (no DC, no resampling).
std::vector<float> tone_with_peak(float peak) { return sine(1000, 16000, 0.5, peak); }

float peak_of(const std::vector<float>& x) {
  float p = 0;
  for (float v : x) p = std::max(p, std::fabs(v));
  return p;
}

// A negative rms means that the case does not check it.
struct LengthCase {
  const char* name;
  std::vector<float> input;
  std::uint32_t rate;
  std::uint16_t channels;
  std::size_t length;  // of the output, padding included
  float rms;
};

// The lengths follow from the rate ratio: 144000 samples at 48 kHz become 48000, and 12000 at 8
// kHz become 24000. Two samples at 48 kHz stay empty, because padding applies only when resampling
// left something.
TEST(Prepare, LengthsAndRmsOfTheEdgeCases) {
  const std::vector<LengthCase> cases = {
      {"three seconds at 48 kHz", sine(440, 48000, 3, 0.5F), 48000, 1, 48000, -1},
      {"8 kHz doubles without a filter", sine(440, 8000, 1.5, 0.5F), 8000, 1, 24000, -1},
      {"half a second at 16 kHz is padded", constant(8000, 0.0F), 16000, 1, 16000, 0},
      {"two samples at 48 kHz give nothing", {0.5F, -0.5F}, 48000, 1, 0, 0},
      {"no samples", {}, 16000, 2, 0, 0},
      {"channel count 0 is mono", sine(440, 16000, 2, 0.5F), 16000, 0, 32000, -1},
  };
  for (const auto& c : cases) {
    const auto out = prepare(c.input, c.rate, c.channels);
    EXPECT_EQ(out.samples.size(), c.length) << c.name;
    if (c.rms >= 0) {
      EXPECT_FLOAT_EQ(out.rms, c.rms) << c.name;
    }
  }
}

// Samples are interleaved, left then right. In the first recording only channel 1 carries the
// tone, so choosing channel 0 would give an RMS of 0 instead of about 0.354.
TEST(Prepare, PicksTheLoudestChannelAndChannelZeroOnATie) {
  std::vector<float> right_speaks, equal;
  const auto voice = sine(1000, 16000, 1, 0.5F);
  for (float v : voice) {
    right_speaks.insert(right_speaks.end(), {0.0F, v});
    equal.insert(equal.end(), {v, -v});
  }
  EXPECT_NEAR(prepare(right_speaks, 16000, 2).rms, 0.5F / std::sqrt(2.0F), 1e-3);
  // Equal energy: channel 0, whose first non-zero sample is positive (channel 1's is negative).
  const auto tied = prepare(equal, 16000, 2);
  // Sample 0 is zero in both channels, so sample 1 is the first that shows which one was taken.
  EXPECT_GT(tied.samples[1], 0.0F);
}

TEST(Prepare, RemovesOnlyAnOffsetOfAtLeastAMillionth) {
  // A constant offset alone: removed, it leaves silence; kept, it is the whole signal.
  EXPECT_LT(prepare(constant(100, 0.01F), 16000, 1).rms, 1e-7F);
  // Half a millionth lies under the threshold and stays. The RMS covers the 100 real samples, not
  // the padding up to 16000.
  EXPECT_NEAR(prepare(constant(100, 0.0000005F), 16000, 1).rms, 0.0000005F, 1e-10F);
}

// The cases stand on both sides of each limit. Peak 0.05 meets the eightfold cap; 0.94 needs about
// 1.0106 and is levelled, while 0.945 needs about 1.005 and is left alone. 0.00005 is below the
// silence limit, so it is not amplified.
TEST(Prepare, LevelsQuietSignalsButNeverAttenuates) {
  struct Case {
    float peak;
    float gain;  // applied, 1 for none
  } cases[] = {{0.05F, 8.0F}, {0.5F, 1.9F}, {0.94F, 0.95F / 0.94F}, {0.945F, 1.0F}, {0.99F, 1.0F}, {0.00005F, 1.0F}};
  for (const auto& c : cases) {
    const auto out = prepare(tone_with_peak(c.peak), 16000, 1);
    // The tone is measured the same way as the output, so the comparison does not depend on a
    // sample falling exactly on the crest.
    EXPECT_NEAR(peak_of(out.samples), peak_of(tone_with_peak(c.peak)) * c.gain, 1e-4) << c.peak;
    EXPECT_NEAR(out.rms, peak_of(tone_with_peak(c.peak)) / std::sqrt(2.0F), c.peak * 1e-2) << "rms before levelling";
  }
}

TEST(Prepare, SilenceStaysZeroAndPadsToOneSecond) {
  // Half a second of zeros: a gain computed from a zero peak would divide by zero, so this also
  // covers the early return in level.
  const auto out = prepare(constant(8000, 0.0F), 16000, 1);
  ASSERT_EQ(out.samples.size(), 16000u);
  EXPECT_EQ(peak_of(out.samples), 0.0F);
}

/// Amplitude of one frequency in a 16 kHz signal (a single-bin Fourier sum), skipping the edges.
float amplitude_at(const std::vector<float>& x, double hz) {
  std::complex<double> sum;
  // The signal must be longer than 2000 samples, or this range is empty or wraps around.
  const std::size_t from = 1000, to = x.size() - 1000;
  for (std::size_t i = from; i < to; ++i)
    sum += static_cast<double>(x[i]) * std::polar(1.0, -2 * std::numbers::pi * hz * static_cast<double>(i) / 16000);
  // A real tone splits evenly between its positive and negative frequency, so one bin holds half
  // the amplitude and the sum is doubled.
  return static_cast<float>(2 * std::abs(sum) / static_cast<double>(to - from));
}

TEST(Prepare, ResamplingFrom48kHzKeepsSpeechAndCutsAboveTheBand) {
  // Peak 0.95 so that levelling leaves the result as the resampler made it.
  const auto kept = prepare(sine(1000, 48000, 2, 0.95F), 48000, 1);
  EXPECT_NEAR(amplitude_at(kept.samples, 1000), 0.95F, 0.02F);
  // 10 kHz lies above the 8 kHz that a 16 kHz signal can hold; unfiltered it would fold back to 6
  // kHz at nearly full strength. At most 5 percent of its RMS may remain.
  const auto cut = prepare(sine(10000, 48000, 2, 0.95F), 48000, 1);
  EXPECT_LT(cut.rms, 0.95F / std::sqrt(2.0F) * 0.05F);
}

TEST(Prepare, ResamplingKeepsATonesFrequency) {
  const auto out = prepare(sine(1000, 44100, 2, 0.95F), 44100, 1);
  // 44.1 kHz gives the fractional ratio 2.75625, so most outputs fall between two inputs; 88200
  // samples become 32000.
  EXPECT_EQ(out.samples.size(), static_cast<std::size_t>(std::floor(88200 / (44100.0 / 16000))));
  EXPECT_GT(amplitude_at(out.samples, 1000), 0.9F);
  // A wrong step through the input would shift the pitch, so a neighbouring frequency has to stay
  // almost empty.
  EXPECT_LT(amplitude_at(out.samples, 1100), 0.05F);
}

}  // namespace
}  // namespace ormavel::voice::audio

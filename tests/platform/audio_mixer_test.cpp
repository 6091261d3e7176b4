#include "platform/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr uint32_t kOut = 48000;

// Interleaved stereo of a sine, the same on both sides, with its phase going on from `phase`.
std::vector<int16_t> Sine(double hz, double rate, size_t frames, double amplitude, double& phase) {
  std::vector<int16_t> v(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    const auto s = static_cast<int16_t>(std::lround(amplitude * std::sin(phase)));
    v[2 * i] = s;
    v[2 * i + 1] = s;
    phase += 2.0 * std::numbers::pi * hz / rate;
  }
  return v;
}

std::vector<int16_t> PullAll(AudioMixer& mixer) {
  std::vector<int16_t> out(mixer.Available() * 2);
  const size_t got = mixer.Pull(out.data(), out.size() / 2);
  out.resize(got * 2);
  return out;
}

// Amplitude of one frequency in the left channel (Goertzel over a Hann window).
double Level(const std::vector<int16_t>& stereo, size_t from, size_t count, double hz,
             double rate) {
  double re = 0.0;
  double im = 0.0;
  double windowSum = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (count - 1));
    const double a = 2.0 * std::numbers::pi * hz * i / rate;
    re += w * stereo[2 * (from + i)] * std::cos(a);
    im += w * stereo[2 * (from + i)] * std::sin(a);
    windowSum += w;
  }
  return 2.0 * std::hypot(re, im) / windowSum;
}

struct ToneCase {
  double inputRate;
  double toneHz;
};
void PrintTo(const ToneCase& c, std::ostream* out) {
  *out << c.toneHz << " Hz in a " << c.inputRate << " Hz stream";
}
std::string ToneName(const ::testing::TestParamInfo<ToneCase>& info) {
  return "Tone" + std::to_string(std::lround(info.param.toneHz)) + "HzAt" +
         std::to_string(std::lround(info.param.inputRate)) + "Hz";
}

class MixerTone : public ::testing::TestWithParam<ToneCase> {};

// A tone keeps its frequency and level, and the images an upsampler leaves at
// inputRate - toneHz stay far below it (a 22 kHz 8-bit stream, the GF1 at 20 and 14 voices).
TEST_P(MixerTone, KeepsFrequencyAndLevelWithoutImages) {
  const ToneCase c = GetParam();
  AudioMixer mixer(kOut);
  AudioInput* in = mixer.AddInput("tone");
  double phase = 0.0;
  const auto frames = static_cast<size_t>(c.inputRate / 2);
  auto wave = Sine(c.toneHz, c.inputRate, frames, 16000.0, phase);
  in->Push(wave.data(), frames, c.inputRate);
  auto out = PullAll(mixer);
  ASSERT_GT(out.size() / 2, 20000U);
  const size_t from = 1000;
  const size_t count = 16384;
  EXPECT_NEAR(Level(out, from, count, c.toneHz, kOut), 16000.0, 16000.0 * 0.01);
  const double image = c.inputRate - c.toneHz;
  if (image < kOut / 2.0) {
    EXPECT_LT(Level(out, from, count, image, kOut), 16000.0 * 1e-3);
  }
  // Both sides carry the same signal.
  for (size_t i = 0; i < out.size(); i += 2) ASSERT_EQ(out[i], out[i + 1]);
}

INSTANTIATE_TEST_SUITE_P(Rates, MixerTone,
                         ::testing::Values(ToneCase{22050.0, 1000.0}, ToneCase{22050.0, 9000.0},
                                           ToneCase{30870.0, 1000.0}, ToneCase{30870.0, 12000.0},
                                           ToneCase{44100.0, 15000.0}, ToneCase{48000.0, 440.0},
                                           ToneCase{96000.0, 5000.0}),
                         ToneName);

// The resampler's quality figures, for the rates the cards and the host devices use: a tone
// anywhere up to 90 % of the lower Nyquist frequency keeps its level within 0.1 dB, and every
// image or alias it leaves below the output's Nyquist frequency stays 60 dB under it.
TEST(AudioMixer, PassbandIsFlatAndImagesStaySixtyDecibelsDown) {
  const struct {
    double in;
    uint32_t out;
  } rates[] = {{1e6 / 45, 44100}, {30870.0, 44100},  {1e6 / 45, 48000}, {30870.0, 48000},
               {44100.0, 48000},  {1e6 / 90, 44100}, {48000.0, 44100},  {44100.0, 22050}};
  for (const auto& rate : rates) {
    const double nyquist = std::min(rate.in, static_cast<double>(rate.out)) / 2.0;
    for (const double share : {0.02, 0.3, 0.6, 0.8, 0.9}) {
      const double hz = share * nyquist;
      AudioMixer mixer(rate.out);
      AudioInput* in = mixer.AddInput("tone");
      double phase = 0.0;
      const size_t from = 2000;
      const size_t count = 16384;
      const auto frames = static_cast<size_t>(rate.in * (from + count + 1000) / rate.out);
      const auto wave = Sine(hz, rate.in, frames, 16000.0, phase);
      in->Push(wave.data(), frames, rate.in);
      const auto out = PullAll(mixer);
      ASSERT_GT(out.size() / 2, from + count);
      const double level = Level(out, from, count, hz, rate.out);
      EXPECT_NEAR(20.0 * std::log10(level / 16000.0), 0.0, 0.1)
          << rate.in << " Hz to " << rate.out << " Hz, tone " << hz << " Hz";
      // Images of an upsampled stream lie at m * in +- hz, aliases of a downsampled one at
      // m * out +- hz.
      const double period = rate.in < rate.out ? rate.in : static_cast<double>(rate.out);
      for (int m = 1; m * period - hz < rate.out / 2.0; ++m) {
        for (const double image : {m * period - hz, m * period + hz}) {
          if (image >= rate.out / 2.0 || std::abs(image - hz) < 50.0) continue;
          EXPECT_LT(20.0 * std::log10(Level(out, from, count, image, rate.out) / level), -60.0)
              << rate.in << " Hz to " << rate.out << " Hz, tone " << hz << " Hz, image " << image;
        }
      }
    }
  }
}

// What lies above the output's Nyquist frequency is removed, not folded: a tone from 55 % of
// the output rate up to the input's Nyquist frequency leaves no alias 60 dB under its level.
TEST(AudioMixer, DownsamplingLeavesNoAlias) {
  for (const double hz : {13000.0, 16000.0, 21000.0}) {
    AudioMixer mixer(22050);
    AudioInput* in = mixer.AddInput("high");
    double phase = 0.0;
    auto wave = Sine(hz, 44100.0, 26460, 16000.0, phase);
    in->Push(wave.data(), 26460, 44100.0);
    auto out = PullAll(mixer);
    ASSERT_GT(out.size() / 2, 12000U);
    EXPECT_LT(20.0 * std::log10(Level(out, 1000, 8192, 22050.0 - hz, 22050.0) / 16000.0), -60.0)
        << hz;
  }
}

// Downsampling removes what lies above the output's Nyquist frequency instead of folding it.
TEST(AudioMixer, DownsamplingFiltersWhatCannotBeRepresented) {
  AudioMixer mixer(22050);
  AudioInput* in = mixer.AddInput("high");
  double phase = 0.0;
  auto wave = Sine(15000.0, 44100.0, 44100, 16000.0, phase);  // would fold to 7050 Hz
  in->Push(wave.data(), 44100, 44100.0);
  auto out = PullAll(mixer);
  ASSERT_GT(out.size() / 2, 12000U);
  EXPECT_LT(Level(out, 1000, 8192, 7050.0, 22050.0), 16000.0 * 1e-3);
}

TEST(AudioMixer, TwoInputsSumAndAreLimited) {
  AudioMixer mixer(kOut);
  AudioInput* a = mixer.AddInput("a");
  AudioInput* b = mixer.AddInput("b");
  const size_t frames = 4800;
  std::vector<int16_t> left(frames * 2, 0);
  std::vector<int16_t> right(frames * 2, 0);
  for (size_t i = 0; i < frames; ++i) {
    left[2 * i] = 10000;
    right[2 * i] = 25000;
    right[2 * i + 1] = 3000;
  }
  a->Push(left.data(), frames, kOut);
  // Nothing is available until every input has covered the frames.
  EXPECT_EQ(mixer.Available(), 0U);
  b->Push(right.data(), frames, kOut);
  auto out = PullAll(mixer);
  ASSERT_GT(out.size() / 2, 4000U);
  const size_t mid = 2000;
  // 10000 + 25000 is past full scale: the limiter holds it under -0.3 dBFS, and the other side
  // comes down with it.
  EXPECT_LE(out[2 * mid], 31656);
  EXPECT_GT(out[2 * mid], 29000);
  EXPECT_NEAR(out[2 * mid + 1], 3000.0 * out[2 * mid] / 35000.0, 2);
}

// A tone whose stream changes rate half-way (as a card does when it is reprogrammed) goes on in
// the output with no jump in phase or level.
TEST(AudioMixer, RateChangeIsContinuous) {
  AudioMixer mixer(kOut);
  AudioInput* in = mixer.AddInput("changing");
  const double hz = 500.0;
  double phase = 0.0;
  auto first = Sine(hz, 22050.0, 2205, 12000.0, phase);
  in->Push(first.data(), 2205, 22050.0);
  auto second = Sine(hz, 30870.0, 30870, 12000.0, phase);
  in->Push(second.data(), 30870, 30870.0);
  auto out = PullAll(mixer);
  ASSERT_GT(out.size() / 2, 30000U);
  // Output frame k stands for time k / 48000 on the stream's own time line. Half an output frame
  // of phase slip would already be an error of about 390; a click, thousands.
  double worst = 0.0;
  size_t worstAt = 0;
  for (size_t k = 200; k < 30000; ++k) {
    const double ideal = 12000.0 * std::sin(2.0 * std::numbers::pi * hz * k / kOut);
    const double error = std::abs(out[2 * k] - ideal);
    if (error > worst) worst = error, worstAt = k;
  }
  EXPECT_LT(worst, 60.0) << "at output frame " << worstAt;
}

// Pushing in small pieces gives exactly what one big push gives.
TEST(AudioMixer, PiecewisePushesMatchOnePush) {
  double phase = 0.0;
  auto wave = Sine(700.0, 30870.0, 6000, 9000.0, phase);
  AudioMixer whole(kOut);
  whole.AddInput("w")->Push(wave.data(), 6000, 30870.0);
  auto expected = PullAll(whole);
  AudioMixer pieces(kOut);
  AudioInput* in = pieces.AddInput("p");
  std::vector<int16_t> got;
  for (size_t at = 0; at < 6000; at += 37) {
    const size_t n = std::min<size_t>(37, 6000 - at);
    in->Push(wave.data() + 2 * at, n, 30870.0);
    auto part = PullAll(pieces);
    got.insert(got.end(), part.begin(), part.end());
  }
  EXPECT_EQ(got, expected);
}

// Bad pushes have a defined outcome: empty ones are ignored, absurd rates are bounded, and a
// mixer nobody pulls from keeps its memory bounded.
TEST(AudioMixer, BadPushesAndUnpulledOutputStayBounded) {
  AudioMixer mixer(kOut);
  AudioInput* in = mixer.AddInput("odd");
  in->Push(nullptr, 100, 44100.0);
  std::vector<int16_t> silence(2 * 48000, 0);
  in->Push(silence.data(), 0, 44100.0);
  EXPECT_EQ(mixer.Available(), 0U);
  in->Push(silence.data(), 100, std::nan(""));
  in->Push(silence.data(), 100, -5.0);
  in->Push(silence.data(), 100, 1e12);
  for (int second = 0; second < 30; ++second) in->Push(silence.data(), 48000, kOut);
  EXPECT_LE(mixer.Available(), static_cast<size_t>(10 * kOut));
  EXPECT_GT(mixer.Available(), static_cast<size_t>(4 * kOut));
  EXPECT_EQ(AudioMixer(kOut).Available(), 0U);  // no inputs: nothing to give
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A stream at the output's own rate through a mixer set up by `setUp`.
std::vector<int16_t> ThroughMixer(const std::vector<int16_t>& stereo,
                                  void (*setUp)(AudioMixer&, AudioInput*&)) {
  AudioMixer mixer(kOut);
  AudioInput* in = nullptr;
  setUp(mixer, in);
  in->Push(stereo.data(), stereo.size() / 2, kOut);
  return PullAll(mixer);
}

int Peak(const std::vector<int16_t>& v, size_t from) {
  int peak = 0;
  for (size_t i = from; i < v.size(); ++i) peak = std::max(peak, std::abs(int{v[i]}));
  return peak;
}

// At the neutral settings a stream whose peaks stay under the limiter's knee comes out sample
// for sample as it went in; raised far, it never passes -0.3 dBFS and keeps its pitch.
TEST(AudioMixerLevels, NeutralIsBitExactAndTheLimiterHoldsARaisedVolume) {
  double phase = 0.0;
  auto wave = Sine(440.0, kOut, 48000, 20000.0, phase);
  for (size_t i = 0; i < wave.size(); i += 2) wave[i + 1] = static_cast<int16_t>(wave[i] / 3);
  const auto neutral =
      ThroughMixer(wave, [](AudioMixer& m, AudioInput*& in) { in = m.AddInput("card"); });
  ASSERT_GT(neutral.size(), 40000u);
  EXPECT_TRUE(std::equal(neutral.begin(), neutral.end(), wave.begin()));

  const auto raised = ThroughMixer(wave, [](AudioMixer& m, AudioInput*& in) {
    in = m.AddInput("card");
    m.SetMasterVolume(24.0);
  });
  EXPECT_LE(Peak(raised, 0), 31656);  // -0.3 dBFS
  EXPECT_GT(Peak(raised, raised.size() / 2), 28000);
  // Once the gain has settled, the tone's third harmonic stays 40 dB under it.
  EXPECT_GT(Level(raised, 20000, 16384, 440.0, kOut),
            100.0 * Level(raised, 20000, 16384, 1320.0, kOut));
}

// Each input's gain, the master volume and the stereo width do what they say; out-of-range
// settings are bounded.
TEST(AudioMixerLevels, GainsVolumeAndWidth) {
  double phase = 0.0;
  auto wave = Sine(1000.0, kOut, 24000, 8000.0, phase);
  for (size_t i = 0; i < wave.size(); i += 2) wave[i + 1] = 0;  // all on the left
  const auto quieter =
      ThroughMixer(wave, [](AudioMixer& m, AudioInput*& in) { in = m.AddInput("card", -6.0); });
  EXPECT_NEAR(Level(quieter, 2000, 8192, 1000.0, kOut), 8000.0 * 0.501, 20.0);
  const auto louder = ThroughMixer(wave, [](AudioMixer& m, AudioInput*& in) {
    in = m.AddInput("card");
    m.SetMasterVolume(6.0);
  });
  EXPECT_NEAR(Level(louder, 2000, 8192, 1000.0, kOut), 8000.0 * 1.995, 40.0);
  const auto mono = ThroughMixer(wave, [](AudioMixer& m, AudioInput*& in) {
    in = m.AddInput("card");
    m.SetStereoWidth(0.0);
  });
  for (size_t i = 0; i < mono.size(); i += 2) ASSERT_EQ(mono[i], mono[i + 1]) << i;
  EXPECT_NEAR(Level(mono, 2000, 8192, 1000.0, kOut), 4000.0, 10.0);

  AudioMixer mixer(kOut);
  mixer.SetMasterVolume(100.0);
  EXPECT_EQ(mixer.masterVolume(), kMaxVolumeDb);
  mixer.SetMasterVolume(-100.0);
  EXPECT_EQ(mixer.masterVolume(), kMinVolumeDb);
  mixer.SetMasterVolume(std::nan(""));
  EXPECT_EQ(mixer.masterVolume(), 0.0);
}

}  // namespace
}  // namespace platform

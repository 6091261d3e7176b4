// The limiter's gain: the static curve of a limiter (ratio without bound) with a 6 dB soft knee
// centred on the ceiling, followed at once when it falls, held 50 ms and recovered over about
// 150 ms.
#include "platform/audio/output_limiter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {
constexpr double kFullScale = 32768.0;
constexpr double kCeilingDb = -0.3;
constexpr double kKneeDb = 6.0;
constexpr double kReleaseSeconds = 0.15;
// The gain is held this long after each reduction, longer than half a period of a 20 Hz tone,
// so a steady loud tone sees a steady gain rather than one that ripples with its cycles.
constexpr double kHoldSeconds = 0.05;
// Below this level (the knee's start) a peak is passed as it is.
const float kKneeStart =
    static_cast<float>(kFullScale * std::pow(10.0, (kCeilingDb - kKneeDb / 2) / 20.0));
}  // namespace

OutputLimiter::OutputLimiter(double rateHz)
    : releasePerFrame_(static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * rateHz)))),
      holdFrames_(static_cast<uint32_t>(kHoldSeconds * rateHz)) {}

float OutputLimiter::TargetGain(float peak) const {
  if (peak <= kKneeStart) return 1.0F;
  const double x = 20.0 * std::log10(peak / kFullScale);
  double y = kCeilingDb;
  if (x < kCeilingDb + kKneeDb / 2) {
    const double over = x - kCeilingDb + kKneeDb / 2;
    y = x - over * over / (2.0 * kKneeDb);
  }
  return static_cast<float>(std::pow(10.0, (y - x) / 20.0));
}

namespace {
// The magnitude's bits: for every float but NaN they order as the magnitudes do.
uint32_t MagnitudeBits(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits & 0x7FFFFFFFu;
}

// True when no sample lies above the knee (integer compares, so it vectorises).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(QUILLBOX_NO_TARGET_CLONES)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
bool AllUnderKnee(const float* samples, size_t count) {
  const uint32_t knee = MagnitudeBits(kKneeStart);
  uint32_t over = 0;
  for (size_t i = 0; i < count; ++i)
    over |= static_cast<uint32_t>(MagnitudeBits(samples[i]) > knee);
  return over == 0;
}
}  // namespace

void OutputLimiter::Process(float* stereo, size_t count) {
  // While nothing is limited, a mix under the knee is passed over whole; otherwise stretch by
  // stretch.
  if (gain_ == 1.0F && AllUnderKnee(stereo, 2 * count)) return;
  constexpr size_t kStretch = 64;
  for (size_t at = 0; at < count; at += kStretch) {
    const size_t n = std::min(kStretch, count - at);
    if (gain_ == 1.0F && AllUnderKnee(stereo + 2 * at, 2 * n)) continue;
    ProcessFrames(stereo + 2 * at, n);
  }
}

void OutputLimiter::ProcessFrames(float* stereo, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    float* frame = stereo + 2 * i;
    const float peak = std::max(std::abs(frame[0]), std::abs(frame[1]));
    if (gain_ == 1.0F && peak <= kKneeStart) continue;
    float gain = gain_;
    if (held_ > 0) {
      --held_;
    } else {
      gain += (1.0F - gain) * releasePerFrame_;
      if (gain > 0.99999F) gain = 1.0F;
    }
    const float target = TargetGain(peak);
    if (target <= gain) {
      gain = target;
      held_ = holdFrames_;
    }
    gain_ = gain;
    frame[0] *= gain_;
    frame[1] *= gain_;
  }
}

}  // namespace platform

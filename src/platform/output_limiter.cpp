// The limiter's gain: the static curve of a limiter (ratio without bound) with a 6 dB soft knee
// centred on the ceiling, followed at once when it falls, held 50 ms and recovered over about
// 150 ms.
#include "platform/output_limiter.h"

#include <algorithm>
#include <cmath>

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

void OutputLimiter::Process(float* left, float* right, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const float peak = std::max(std::abs(left[i]), std::abs(right[i]));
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
    left[i] *= gain_;
    right[i] *= gain_;
  }
}

}  // namespace platform

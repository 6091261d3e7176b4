#include "platform/ac_coupling.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

void AcCoupledInput::Push(const int16_t* stereoFrames, size_t frames, double rateHz) {
  if (line_ == nullptr || frames == 0 || !(rateHz > 0) || !line_->heard()) return;
  constexpr double kCornerHz = 8.0;
  if (rateHz != poleRate_) {
    pole_ = std::exp(-2.0 * std::numbers::pi * kCornerHz / rateHz);
    poleRate_ = rateHz;
  }
  buffer_.resize(frames * 2);
  // Both sides in one pass: two independent chains of the recursion.
  double inLeft = lastIn_[0], inRight = lastIn_[1];
  double outLeft = lastOut_[0], outRight = lastOut_[1];
  // Rounded half away from zero and saturated, as std::lround and a clamp would give it.
  auto toSample = [](double v) {
    const double held = std::clamp(v, -32768.0, 32767.0);
    return static_cast<int16_t>(held + (held < 0.0 ? -0.5 : 0.5));
  };
  for (size_t i = 0; i < frames; ++i) {
    const double left = stereoFrames[2 * i];
    const double right = stereoFrames[2 * i + 1];
    outLeft = left - inLeft + pole_ * outLeft;
    outRight = right - inRight + pole_ * outRight;
    inLeft = left;
    inRight = right;
    buffer_[2 * i] = toSample(outLeft);
    buffer_[2 * i + 1] = toSample(outRight);
  }
  lastIn_[0] = inLeft;
  lastIn_[1] = inRight;
  lastOut_[0] = outLeft;
  lastOut_[1] = outRight;
  line_->Push(buffer_.data(), frames, rateHz);
}

}  // namespace platform

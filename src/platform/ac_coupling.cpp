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
  for (int side = 0; side < 2; ++side) {
    double in = lastIn_[side];
    double out = lastOut_[side];
    for (size_t i = static_cast<size_t>(side); i < frames * 2; i += 2) {
      const double next = stereoFrames[i];
      out = next - in + pole_ * out;
      in = next;
      // Rounded half away from zero and saturated, as std::lround and a clamp would give it.
      const double held = std::clamp(out, -32768.0, 32767.0);
      buffer_[i] = static_cast<int16_t>(held + (held < 0.0 ? -0.5 : 0.5));
    }
    lastIn_[side] = in;
    lastOut_[side] = out;
  }
  line_->Push(buffer_.data(), frames, rateHz);
}

}  // namespace platform

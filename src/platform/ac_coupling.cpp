#include "platform/ac_coupling.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

void AcCoupledInput::Push(const int16_t* stereoFrames, size_t frames, double rateHz) {
  if (line_ == nullptr || frames == 0 || !(rateHz > 0)) return;
  constexpr double kCornerHz = 8.0;
  const double pole = std::exp(-2.0 * std::numbers::pi * kCornerHz / rateHz);
  buffer_.resize(frames * 2);
  for (size_t i = 0; i < frames * 2; ++i) {
    const int side = static_cast<int>(i & 1);
    const double in = stereoFrames[i];
    lastOut_[side] = in - lastIn_[side] + pole * lastOut_[side];
    lastIn_[side] = in;
    buffer_[i] = static_cast<int16_t>(std::clamp(std::lround(lastOut_[side]), -32768L, 32767L));
  }
  line_->Push(buffer_.data(), frames, rateHz);
}

}  // namespace platform

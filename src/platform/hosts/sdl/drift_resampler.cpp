// The drift resampler and its control.
#include "platform/hosts/sdl/drift_resampler.h"

#include <algorithm>
#include <cmath>

namespace platform {

void DriftResampler::SetRatio(double ratio) {
  ratio_ = std::clamp(ratio, 1.0 - kMaxDeviation, 1.0 + kMaxDeviation);
}

void DriftResampler::Process(const int16_t* stereoFrames, size_t frames,
                             std::vector<int16_t>& out) {
  // buffer_ holds three frames of history, then the new ones.
  buffer_.resize(6 + frames * 2);
  for (size_t i = 0; i < frames * 2; ++i) buffer_[6 + i] = stereoFrames[i];
  const size_t n = buffer_.size() / 2;
  const double step = 1.0 / ratio_;
  // Each output frame needs the frames before and after its interval and one more each side.
  while (position_ + 2.0 < static_cast<double>(n)) {
    const size_t i = static_cast<size_t>(position_);
    const float t = static_cast<float>(position_ - static_cast<double>(i));
    for (size_t c = 0; c < 2; ++c) {
      const float p0 = buffer_[(i - 1) * 2 + c];
      const float p1 = buffer_[i * 2 + c];
      const float p2 = buffer_[(i + 1) * 2 + c];
      const float p3 = buffer_[(i + 2) * 2 + c];
      const float v =
          p1 +
          0.5f * t *
              (p2 - p0 +
               t * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3 + t * (3.0f * (p1 - p2) + p3 - p0)));
      out.push_back(static_cast<int16_t>(std::clamp(std::lround(v), -32768l, 32767l)));
    }
    position_ += step;
  }
  // Keep the last three frames for the next call.
  std::copy(buffer_.end() - 6, buffer_.end(), buffer_.begin());
  buffer_.resize(6);
  position_ -= static_cast<double>(n - 3);
}

double DriftControl::Update(double depthFrames, uint64_t askedFrames, double askSeconds,
                            double seconds) {
  const double step = lastSeconds_ < 0 ? 0.0 : std::max(0.0, seconds - lastSeconds_);
  lastSeconds_ = seconds;
  if (askedFrames == 0) return 1.0;
  // A device may ask in a burst as it starts: the pace is measured from its first callback a
  // tenth of a second on, between callbacks, and taken in over the next half second.
  constexpr double kSettle = 0.1, kFirstSpan = 0.15, kTakenIn = 0.35;
  if (firstSeconds_ < 0) firstSeconds_ = askSeconds;
  if (fromSeconds_ < 0 && askSeconds - firstSeconds_ >= kSettle) {
    fromSeconds_ = askSeconds;
    fromAsked_ = askedFrames;
  }
  double pace = 1.0;
  const double span = fromSeconds_ < 0 ? 0.0 : askSeconds - fromSeconds_;
  if (span > kFirstSpan) {
    const double measured = static_cast<double>(askedFrames - fromAsked_) / (span * rate_);
    pace = 1.0 + (measured - 1.0) * std::min(1.0, (span - kFirstSpan) / kTakenIn);
  }
  // The depth jumps by a device buffer at every callback: follow its mean over half a second.
  const double a = std::clamp(step / 0.5, 0.0, 1.0);
  smoothed_ = smoothed_ < 0 ? depthFrames : smoothed_ + a * (depthFrames - smoothed_);
  // 10 ms missing asks for 1 % more frames.
  const double error = (target_ - smoothed_) / rate_;
  const double correction = std::clamp(error, -0.02, 0.02);
  return std::clamp(pace * (1.0 + correction), 1.0 - DriftResampler::kMaxDeviation,
                    1.0 + DriftResampler::kMaxDeviation);
}

}  // namespace platform

// The machine's output limiter: keeps the mixed stream's peaks at or below -0.3 dBFS with a soft
// knee, an instant attack and a slow release, so a raised volume never clips. A stream whose
// peaks stay under the knee passes through unchanged, sample for sample.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class OutputLimiter {
 public:
  explicit OutputLimiter(double rateHz);
  // Limits count stereo frames (interleaved left and right) in place; full scale is 32768.
  void Process(float* stereo, size_t count);

 private:
  void ProcessFrames(float* stereo, size_t count);
  float TargetGain(float peak) const;
  float gain_ = 1.0F;  // the gain now applied; exactly 1 while nothing is limited
  float releasePerFrame_;
  uint32_t holdFrames_;
  uint32_t held_ = 0;  // frames the present gain is still held
};

}  // namespace platform

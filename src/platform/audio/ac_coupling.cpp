#include "platform/audio/ac_coupling.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

void AcCoupledInput::Push(const int16_t* stereoFrames, size_t frames, double rateHz) {
  if (line_ == nullptr || frames == 0 || !(rateHz > 0) || !line_->heard()) return;
  constexpr double kCornerHz = 8.0;
  if (rateHz != poleRate_) {
    pole_ = std::exp(-2.0 * std::numbers::pi * kCornerHz / rateHz);
    poleRate_ = rateHz;
  }
  buffer_.resize(frames * 2);
  int16_t* out = buffer_.data();
  // Both sides at once, left in lane 0 and right in lane 1: two independent chains of the
  // recursion, each computed as a scalar would.
  using Doubles2 = double __attribute__((vector_size(16)));
  using Ints2 = int32_t __attribute__((vector_size(8)));
  using Longs2 = int64_t __attribute__((vector_size(16)));
  constexpr Longs2 kSign = {INT64_MIN, INT64_MIN};
  const Doubles2 pole = Doubles2{} + pole_;
  const Doubles2 low = Doubles2{} - 32768.0;
  const Doubles2 high = Doubles2{} + 32767.0;
  const Doubles2 half = Doubles2{} + 0.5;
  Doubles2 in = {lastIn_[0], lastIn_[1]};
  Doubles2 level = {lastOut_[0], lastOut_[1]};
  for (size_t i = 0; i < frames; ++i) {
    const Doubles2 x = {static_cast<double>(stereoFrames[2 * i]),
                        static_cast<double>(stereoFrames[2 * i + 1])};
    level = x - in + pole * level;
    in = x;
    // Rounded half away from zero and saturated, as std::lround and a clamp would give it (the
    // level is never NaN, so SSE2's max and min are the clamp's two tests).
#if defined(__SSE2__)
    const Doubles2 held = _mm_min_pd(_mm_max_pd(low, level), high);
#else
    Doubles2 held = level < low ? low : level;
    held = high < held ? high : held;
#endif
    // Half with the level's sign: the same whole number after truncation, -0 included.
    const Doubles2 away = reinterpret_cast<Doubles2>((reinterpret_cast<Longs2>(held) & kSign) |
                                                     reinterpret_cast<Longs2>(half));
    const Ints2 sample = __builtin_convertvector(held + away, Ints2);
    out[2 * i] = static_cast<int16_t>(sample[0]);
    out[2 * i + 1] = static_cast<int16_t>(sample[1]);
  }
  lastIn_[0] = in[0];
  lastIn_[1] = in[1];
  lastOut_[0] = level[0];
  lastOut_[1] = level[1];
  line_->Push(buffer_.data(), frames, rateHz);
}

}  // namespace platform

// The Kaiser-windowed sinc and its filtering loop. The loop has no bounds test per tap and a
// fixed lane count, so the compiler vectorises it; on x86-64 a second copy is built for AVX2 with
// FMA and picked at load time when the processor has them.
#include "platform/audio/polyphase_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace platform {

namespace {

// With 40 taps upsampling, the images of a tone at 90 % of the lower Nyquist frequency stay about
// 70 dB down (the transition band is 0.45 .. 0.55 of the lower rate).
constexpr double kKaiserBeta = 6.2;
constexpr int kLanes = 8;
// Eight floats as one value of the compiler's vector extension: one AVX register, or two SSE
// ones in the baseline copy.
using Lanes = float __attribute__((vector_size(kLanes * sizeof(float))));

// The modified Bessel function I0 by its power series (it converges fast for the window's range).
double BesselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  const double quarter = x * x / 4.0;
  for (int k = 1; k < 64 && term > sum * 1e-17; ++k) {
    term *= quarter / (static_cast<double>(k) * k);
    sum += term;
  }
  return sum;
}

}  // namespace

double FilterSqueeze(double ratio) {
  if (!(ratio > 1.0)) return 1.0;
  return std::min(std::ceil(ratio * 8.0) / 8.0, static_cast<double>(kFilterMaxSqueeze));
}

std::shared_ptr<const PolyphaseFilter> MakePolyphaseFilter(double squeeze) {
  squeeze = std::clamp(squeeze, 1.0, static_cast<double>(kFilterMaxSqueeze));
  auto filter = std::make_shared<PolyphaseFilter>();
  // A multiple of kLanes / 2 on each side, so a row is whole vectors.
  const int base = squeeze > 1.0 ? kFilterDownHalfTaps : kFilterHalfTaps;
  const int half = static_cast<int>(std::ceil(base * squeeze / (kLanes / 2))) * (kLanes / 2);
  filter->halfTaps = half;
  filter->taps = 2 * half;
  const double cutoff = 0.5 / squeeze;  // cycles per input frame
  const double norm = BesselI0(kKaiserBeta);
  auto kernel = [&](double t) {
    const double x = t / half;
    if (std::abs(x) >= 1.0) return 0.0;
    const double arg = 2.0 * std::numbers::pi * cutoff * t;
    const double sinc = t == 0.0 ? 1.0 : std::sin(arg) / arg;
    return 2.0 * cutoff * sinc * BesselI0(kKaiserBeta * std::sqrt(1.0 - x * x)) / norm;
  };
  const auto taps = static_cast<size_t>(filter->taps);
  std::vector<double> row(taps);
  std::vector<float> rows((kFilterPhases + 1) * taps);
  for (int r = 0; r <= kFilterPhases; ++r) {
    const double frac = static_cast<double>(r) / kFilterPhases;
    double sum = 0.0;
    for (size_t j = 0; j < taps; ++j) {
      row[j] = kernel(static_cast<double>(j) - (half - 1) - frac);
      sum += row[j];
    }
    // Every offset passes a constant level exactly.
    for (size_t j = 0; j < taps; ++j) rows[r * taps + j] = static_cast<float>(row[j] / sum);
  }
  filter->deltas.resize(kFilterPhases * taps);
  for (size_t i = 0; i < filter->deltas.size(); ++i) filter->deltas[i] = rows[i + taps] - rows[i];
  rows.resize(kFilterPhases * taps);
  filter->rows = std::move(rows);
  return filter;
}

namespace {

// One run of FilterRun with taps known at compile time (kTaps > 0, the loop unrolled) or read
// from the filter (kTaps == 0). Inlined into each of FilterRun's copies, so each gets its own
// instruction set.
template <int kTaps>
[[gnu::always_inline]] inline void FilterRunOf(const PolyphaseFilter& filter, const float* left,
                                               const float* right, uint64_t pos, uint64_t step,
                                               size_t count, float* outLeft, float* outRight) {
  constexpr int kWeightBits = 32 - kFilterPhaseBits;
  constexpr float kWeightScale = 1.0F / static_cast<float>(1u << kWeightBits);
  const int taps = kTaps > 0 ? kTaps : filter.taps;
  const auto back = static_cast<uint64_t>(filter.halfTaps - 1);
  const float* rows = filter.rows.data();
  const float* deltas = filter.deltas.data();
  for (size_t k = 0; k < count; ++k, pos += step) {
    const uint64_t first = (pos >> 32) - back;
    const auto frac = static_cast<uint32_t>(pos);
    const size_t row = static_cast<size_t>(frac >> kWeightBits) * static_cast<size_t>(taps);
    const float w = static_cast<float>(frac & ((1u << kWeightBits) - 1)) * kWeightScale;
    const float* h = rows + row;
    const float* d = deltas + row;
    const float* l = left + first;
    const float* r = right + first;
    const Lanes weight = Lanes{} + w;
    Lanes sumLeft = {};
    Lanes sumRight = {};
    for (int i = 0; i < taps; i += kLanes) {
      Lanes hv, dv, lv, rv;  // unaligned loads
      std::memcpy(&hv, h + i, sizeof hv);
      std::memcpy(&dv, d + i, sizeof dv);
      std::memcpy(&lv, l + i, sizeof lv);
      std::memcpy(&rv, r + i, sizeof rv);
      const Lanes c = hv + weight * dv;
      sumLeft += c * lv;
      sumRight += c * rv;
    }
    // Each side's halves added lane by lane, then lanes 0 + 2 and 1 + 3, then those two: both
    // sides at once, left in lanes 0-3 and right in lanes 4-7.
    const Lanes halves = __builtin_shufflevector(sumLeft, sumRight, 0, 1, 2, 3, 8, 9, 10, 11) +
                         __builtin_shufflevector(sumLeft, sumRight, 4, 5, 6, 7, 12, 13, 14, 15);
    const Lanes pairs = halves + __builtin_shufflevector(halves, halves, 2, 3, 0, 1, 6, 7, 4, 5);
    const Lanes sums = pairs + __builtin_shufflevector(pairs, pairs, 1, 0, 3, 2, 5, 4, 7, 6);
    outLeft[k] += sums[0];
    outRight[k] += sums[4];
  }
}

}  // namespace

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
void FilterRun(const PolyphaseFilter& filter, const float* left, const float* right, uint64_t pos,
               uint64_t step, size_t count, float* outLeft, float* outRight) {
  // Every upsampling filter has the narrowest width: its loop is unrolled.
  if (filter.taps == 2 * kFilterHalfTaps)
    FilterRunOf<2 * kFilterHalfTaps>(filter, left, right, pos, step, count, outLeft, outRight);
  else
    FilterRunOf<0>(filter, left, right, pos, step, count, outLeft, outRight);
}

}  // namespace platform

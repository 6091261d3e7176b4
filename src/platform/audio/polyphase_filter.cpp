// The Kaiser-windowed sinc and its filtering loop. The loop takes two output frames a turn, so
// that one reduction serves four sums and one store both frames; its taps go eight at a time in
// a fixed lane count, which the compiler vectorises. On x86-64 a second copy is built for AVX2
// with FMA and picked at load time when the processor has them.
#include "platform/audio/polyphase_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif
#include <map>
#include <mutex>
#include <numbers>

namespace platform {

namespace {

// With 40 taps upsampling, the images of a tone at 90 % of the lower Nyquist frequency stay about
// 70 dB down (the transition band is 0.45 .. 0.55 of the lower rate).
constexpr double kKaiserBeta = 6.2;
// Offsets per input frame of an upsampler: the nearest offset is at most 1/4096 of a frame off,
// which leaves the error of a tone at 90 % of the input's Nyquist frequency about 70 dB down.
// A filter downsampling by s passes only 1/s of the band and needs s times fewer.
constexpr int kUpPhaseBits = 11;
// Rows computed from the kernel; the ones between are interpolated.
constexpr int kExactEvery = 8;
constexpr int kLanes = 8;
// Eight floats as one value of the compiler's vector extension: one AVX register, or two SSE
// ones in the baseline copy.
using Lanes = float __attribute__((vector_size(kLanes * sizeof(float))));
using Quad = float __attribute__((vector_size(4 * sizeof(float))));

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

std::shared_ptr<const PolyphaseFilter> BuildFilter(double squeeze) {
  auto filter = std::make_shared<PolyphaseFilter>();
  // A multiple of kLanes / 2 on each side, so a row is whole vectors.
  const int base = squeeze > 1.0 ? kFilterDownHalfTaps : kFilterHalfTaps;
  const int half = static_cast<int>(std::ceil(base * squeeze / (kLanes / 2))) * (kLanes / 2);
  filter->halfTaps = half;
  filter->taps = 2 * half;
  filter->phaseBits = kUpPhaseBits - static_cast<int>(std::floor(std::log2(squeeze)));
  const int phases = 1 << filter->phaseBits;
  const double cutoff = 0.5 / squeeze;  // cycles per input frame
  const double norm = BesselI0(kKaiserBeta);
  auto kernel = [&](double t) {
    const double x = t / half;
    if (std::abs(x) >= 1.0) return 0.0;
    const double arg = 2.0 * std::numbers::pi * cutoff * t;
    const double sinc = t == 0.0 ? 1.0 : std::sin(arg) / arg;
    return 2.0 * cutoff * sinc * BesselI0(kKaiserBeta * std::sqrt(1.0 - x * x)) / norm;
  };
  // The kernel itself at every kExactEvery-th offset, each row normalised so that it passes a
  // constant level exactly; the offsets between are interpolated linearly (the kernel is smooth
  // on that scale, and a mean of normalised rows is normalised).
  const auto taps = static_cast<size_t>(filter->taps);
  filter->rows.resize(static_cast<size_t>(phases + 1) * taps);
  std::vector<double> row(taps);
  for (int r = 0; r <= phases; r += kExactEvery) {
    const double frac = static_cast<double>(r) / phases;
    double sum = 0.0;
    for (size_t j = 0; j < taps; ++j) {
      row[j] = kernel(static_cast<double>(j) - (half - 1) - frac);
      sum += row[j];
    }
    float* exact = filter->rows.data() + static_cast<size_t>(r) * taps;
    for (size_t j = 0; j < taps; ++j) exact[j] = static_cast<float>(row[j] / sum);
  }
  for (int r = 0; r < phases; ++r) {
    const int below = r - r % kExactEvery;
    if (r == below) continue;
    const float* a = filter->rows.data() + static_cast<size_t>(below) * taps;
    const float* b = a + static_cast<size_t>(kExactEvery) * taps;
    const double w = static_cast<double>(r - below) / kExactEvery;
    float* between = filter->rows.data() + static_cast<size_t>(r) * taps;
    for (size_t j = 0; j < taps; ++j) between[j] = static_cast<float>(a[j] + w * (b[j] - a[j]));
  }
  return filter;
}

}  // namespace

double FilterSqueeze(double ratio) {
  if (!(ratio > 1.0)) return 1.0;
  return std::min(std::ceil(ratio * 8.0) / 8.0, static_cast<double>(kFilterMaxSqueeze));
}

std::shared_ptr<const PolyphaseFilter> MakePolyphaseFilter(double squeeze) {
  squeeze = std::clamp(squeeze, 1.0, static_cast<double>(kFilterMaxSqueeze));
  static std::mutex mutex;
  static std::map<double, std::shared_ptr<const PolyphaseFilter>> built;
  std::lock_guard<std::mutex> lock(mutex);
  auto& filter = built[squeeze];
  if (!filter) filter = BuildFilter(squeeze);
  return filter;
}

namespace {

// The helpers below pass eight-float vectors by value; they are always inlined into FilterRun's
// copies, so no call between code built for different instruction sets ever passes one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

[[gnu::always_inline]] inline Lanes LoadLanes(const float* p) {
  Lanes v;  // an unaligned load
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Lane by lane within each half: a0 + a1, a2 + a3, b0 + b1, b2 + b3 (as AVX's horizontal add).
[[gnu::always_inline]] inline Lanes PairSums(Lanes a, Lanes b) {
  return __builtin_shufflevector(a, b, 0, 2, 8, 10, 4, 6, 12, 14) +
         __builtin_shufflevector(a, b, 1, 3, 9, 11, 5, 7, 13, 15);
}

// One run of FilterRun with taps known at compile time (kTaps > 0, the loop unrolled) or read
// from the filter (kTaps == 0). Inlined into each of FilterRun's copies, so each gets its own
// instruction set.
template <int kTaps>
[[gnu::always_inline]] inline void FilterRunOf(const PolyphaseFilter& filter, const float* left,
                                               const float* right, uint64_t pos, uint64_t step,
                                               size_t count, float* stereo) {
  const int taps = kTaps > 0 ? kTaps : filter.taps;
  const int shift = 32 - filter.phaseBits;
  const auto back = static_cast<uint64_t>(filter.halfTaps - 1);
  const float* rows = filter.rows.data();
  // Positions from here on are rounded to the nearest offset: half an offset on, then cut.
  pos += uint64_t{1} << (shift - 1);
  // The taps of the offset nearest to p.
  auto row = [&](uint64_t p) {
    return rows + static_cast<size_t>((p & 0xFFFFFFFFu) >> shift) * taps;
  };
  size_t k = 0;
  for (; k + 2 <= count; k += 2, pos += 2 * step) {
    const uint64_t next = pos + step;
    const float* h0 = row(pos);
    const float* h1 = row(next);
    const float* l0 = left + ((pos >> 32) - back);
    const float* r0 = right + ((pos >> 32) - back);
    const float* l1 = left + ((next >> 32) - back);
    const float* r1 = right + ((next >> 32) - back);
    Lanes sumL0 = {}, sumR0 = {}, sumL1 = {}, sumR1 = {};
    for (int i = 0; i < taps; i += kLanes) {
      const Lanes c0 = LoadLanes(h0 + i);
      const Lanes c1 = LoadLanes(h1 + i);
      sumL0 += c0 * LoadLanes(l0 + i);
      sumR0 += c0 * LoadLanes(r0 + i);
      sumL1 += c1 * LoadLanes(l1 + i);
      sumR1 += c1 * LoadLanes(r1 + i);
    }
    // Each half holds partial sums of L0, R0, L1, R1 in that order; the halves add up to them.
    const Lanes sums = PairSums(PairSums(sumL0, sumR0), PairSums(sumL1, sumR1));
    const Quad both = __builtin_shufflevector(sums, sums, 0, 1, 2, 3) +
                      __builtin_shufflevector(sums, sums, 4, 5, 6, 7);
    Quad out;
    std::memcpy(&out, stereo + 2 * k, sizeof out);
    out += both;
    std::memcpy(stereo + 2 * k, &out, sizeof out);
  }
  if (k < count) {
    const float* h = row(pos);
    const float* l = left + ((pos >> 32) - back);
    const float* r = right + ((pos >> 32) - back);
    Lanes sumL = {}, sumR = {};
    for (int i = 0; i < taps; i += kLanes) {
      const Lanes c = LoadLanes(h + i);
      sumL += c * LoadLanes(l + i);
      sumR += c * LoadLanes(r + i);
    }
    const Lanes sums = PairSums(PairSums(sumL, sumR), Lanes{});
    stereo[2 * k] += sums[0] + sums[4];
    stereo[2 * k + 1] += sums[1] + sums[5];
  }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUILLBOX_UPSAMPLE_AVX2 1
// The upsampler's run with AVX2 and FMA, four output frames a turn: their eight sums reduce by
// horizontal adds into the one vector of four interleaved frames that is added to the mix. The
// sums are taken in the same order as FilterRunOf's, so a frame is the same whichever loop made
// it. Returns the frames done (a multiple of four); FilterRunOf does the rest.
__attribute__((target("avx2,fma"))) size_t UpsampleRunAvx2(const float* rows, const float* left,
                                                           const float* right, uint64_t pos,
                                                           uint64_t step, size_t count,
                                                           float* stereo) {
  constexpr int kTaps = 2 * kFilterHalfTaps;
  constexpr int kShift = 32 - kUpPhaseBits;
  const float* l = left - (kFilterHalfTaps - 1);
  const float* r = right - (kFilterHalfTaps - 1);
  pos += uint64_t{1} << (kShift - 1);  // rounded to the nearest offset, as in FilterRunOf
  size_t k = 0;
  for (; k + 4 <= count; k += 4) {
    __m256 sums[8];
    for (int f = 0; f < 4; ++f, pos += step) {
      const float* h = rows + size_t{static_cast<uint32_t>(pos) >> kShift} * kTaps;
      const float* lf = l + (pos >> 32);
      const float* rf = r + (pos >> 32);
      __m256 sumL = _mm256_setzero_ps();
      __m256 sumR = _mm256_setzero_ps();
      for (int i = 0; i < kTaps; i += kLanes) {
        const __m256 c = _mm256_loadu_ps(h + i);
        sumL = _mm256_fmadd_ps(c, _mm256_loadu_ps(lf + i), sumL);
        sumR = _mm256_fmadd_ps(c, _mm256_loadu_ps(rf + i), sumR);
      }
      sums[2 * f] = sumL;
      sums[2 * f + 1] = sumR;
    }
    // Each half: partial sums of L0 R0 L1 R1, and of L2 R2 L3 R3.
    const __m256 first =
        _mm256_hadd_ps(_mm256_hadd_ps(sums[0], sums[1]), _mm256_hadd_ps(sums[2], sums[3]));
    const __m256 second =
        _mm256_hadd_ps(_mm256_hadd_ps(sums[4], sums[5]), _mm256_hadd_ps(sums[6], sums[7]));
    const __m256 frames = _mm256_add_ps(_mm256_permute2f128_ps(first, second, 0x20),
                                        _mm256_permute2f128_ps(first, second, 0x31));
    float* out = stereo + 2 * k;
    _mm256_storeu_ps(out, _mm256_add_ps(_mm256_loadu_ps(out), frames));
  }
  return k;
}

bool HasAvx2AndFma() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return has;
}
#endif

}  // namespace

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(QUILLBOX_NO_TARGET_CLONES)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
void FilterRun(const PolyphaseFilter& filter, const float* left, const float* right, uint64_t pos,
               uint64_t step, size_t count, float* stereo) {
  // Every upsampling filter has the narrowest width: its loop is unrolled.
  if (filter.taps == 2 * kFilterHalfTaps && filter.phaseBits == kUpPhaseBits) {
#ifdef QUILLBOX_UPSAMPLE_AVX2
    if (HasAvx2AndFma()) {
      const size_t done =
          UpsampleRunAvx2(filter.rows.data(), left, right, pos, step, count, stereo);
      pos += done * step;
      count -= done;
      stereo += 2 * done;
    }
#endif
    FilterRunOf<2 * kFilterHalfTaps>(filter, left, right, pos, step, count, stereo);
  } else {
    FilterRunOf<0>(filter, left, right, pos, step, count, stereo);
  }
}

}  // namespace platform

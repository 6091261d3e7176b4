// The mixer's resampling filter: a Kaiser-windowed sinc low-pass, precomputed at many fractional
// offsets per input frame (single precision; an output frame takes the nearest offset), and the
// loop that filters a run of output frames of a stereo stream with it.
//
// Positions are 32.32 fixed point in input frames. The output frame at position p takes the input
// frames floor(p) - (halfTaps - 1) .. floor(p) + halfTaps; the caller keeps them in its buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Taps on each side of the centre when upsampling.
constexpr int kFilterHalfTaps = 20;
// A downsampling filter starts from this many and widens in proportion to the squeeze: its
// passband edge lies closer to the output's Nyquist frequency than an upsampler's.
constexpr int kFilterDownHalfTaps = 24;
// Downsampling by more than this keeps the widest filter (some aliasing, bounded cost).
constexpr int kFilterMaxSqueeze = 8;

struct PolyphaseFilter {
  int halfTaps = 0;
  int taps = 0;  // 2 * halfTaps, a multiple of 8
  // Offsets per input frame, 1 << phaseBits; an output frame's offset is rounded to the nearest.
  int phaseBits = 0;
  // Row r (r = 0 .. 1 << phaseBits) holds the taps for a position r / (1 << phaseBits) past an
  // input frame (the last row, a whole frame on, only serves the interpolation of the others).
  std::vector<float> rows;
};

// The squeeze a filter is built for, given input rate / output rate: 1 for every upsampled input,
// otherwise the ratio rounded up to an eighth and bounded by kFilterMaxSqueeze (few filters).
double FilterSqueeze(double ratio);
// The filter for an input downsampled by squeeze (from FilterSqueeze): its cutoff sits at the
// lower of the two Nyquist frequencies. Filters are built once per squeeze and shared.
std::shared_ptr<const PolyphaseFilter> MakePolyphaseFilter(double squeeze);

// Adds to stereo[2k] and stereo[2k + 1] (interleaved left and right), k < count, the filtered
// input at position pos + k * step. left and right are the input frames, indexed by whole input
// frames.
void FilterRun(const PolyphaseFilter& filter, const float* left, const float* right, uint64_t pos,
               uint64_t step, size_t count, float* stereo);

}  // namespace platform

// Keeps the audio device fed when its clock and the wall clock drift apart: the machine runs after
// the wall clock, the device plays after its own crystal (or, for SDL's disk and dummy drivers,
// its sleeps), so the frames the machine makes are stretched by a ratio very close to 1 that
// follows the audio queue's depth. Cubic (Catmull-Rom) interpolation; at ratio 1 it passes the
// frames through unchanged, two frames late.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class DriftResampler {
 public:
  // The farthest the ratio may go from 1.
  static constexpr double kMaxDeviation = 0.05;

  // Output frames per input frame, clamped to 1 +- kMaxDeviation.
  void SetRatio(double ratio);
  double ratio() const { return ratio_; }
  // Appends to out (interleaved stereo) what frames frames of input make at the ratio.
  void Process(const int16_t* stereoFrames, size_t frames, std::vector<int16_t>& out);

 private:
  double ratio_ = 1.0;
  double position_ = 1.0;  // of the next output frame, in frames of buffer_
  std::vector<float> buffer_ = std::vector<float>(6, 0.0f);  // the last three input frames first
};

// The ratio that keeps the queue at its target depth: the device's own pace against the wall
// clock (the frames it has asked for per second, between its callbacks), corrected by the depth's
// error. Called once per machine pass.
class DriftControl {
 public:
  DriftControl(double rateHz, double targetFrames) : rate_(rateHz), target_(targetFrames) {}
  // depthFrames: the queue's depth; askedFrames: all the device had asked for at its latest
  // callback, askSeconds: the wall time of that callback (askedFrames 0: none yet); seconds: the
  // wall time of the call. Returns the ratio.
  double Update(double depthFrames, uint64_t askedFrames, double askSeconds, double seconds);

 private:
  double rate_;
  double target_;
  double smoothed_ = -1.0;
  double lastSeconds_ = -1.0;
  double firstSeconds_ = -1.0;  // of the device's first callback
  double fromSeconds_ = -1.0;   // of the callback the pace is measured from
  uint64_t fromAsked_ = 0;
};

}  // namespace platform

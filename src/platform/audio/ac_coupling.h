// A card's line output as the listener should get it: through the output's coupling capacitor (a
// first-order high-pass at about 8 Hz), so the DAC's standing level (an 8-bit card's idle byte, a
// software mixer's offset) never reaches the speakers, and without the steps a capacitor lets
// through: when the card's output is reset to its midpoint, the sound before it dies away in a
// short ramp; when the card starts from rest at a level of its own, that level is taken in at
// once and the sound comes in over a short fade.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class AcCoupling {
 public:
  // Takes frames interleaved stereo frames produced at rateHz (above 0) and writes each side's
  // output, times gain, to left and right (frames floats each), in one pass.
  void Process(const int16_t* stereoFrames, size_t frames, double rateHz, float gain, float* left,
               float* right);
  // The card's output has just jumped to its resting level (a reset, the speaker cut): what was
  // playing dies away from where it stood, and the next sound is a new start.
  void Restart();

 private:
  enum class Phase { kResting, kStarting, kPlaying };
  void SetRate(double rateHz);
  size_t Rest(const int16_t* in, size_t frames, float* left, float* right);
  size_t Start(const int16_t* in, size_t frames, float gain, float* left, float* right);
  void Play(const int16_t* in, size_t frames, float gain, float* left, float* right);
  void NoteHeld(const int16_t* in, size_t frames);
  void AddTail(size_t frames, float* left, float* right);

  Phase phase_ = Phase::kResting;
  double rate_ = 0;
  float slow_ = 0;      // the capacitor's share of each frame in the standing level
  float fast_ = 0;      // the same while a start is taken in
  float fadeStep_ = 0;  // of the fade-in's gain, per frame
  float tailFrames_ = 1;
  float level_[2] = {0, 0};  // the standing level taken out of each side
  float fade_ = 0;           // the fade-in's gain, 0 to 1
  bool haveRest_ = false;    // whether rest_ holds the input's resting (or last) frame
  int16_t rest_[2] = {0, 0};
  size_t held_ = 0;         // frames the input has held rest_ for, while playing
  float last_[2] = {0, 0};  // the last output of each side
  bool tailPending_ = false;
  float tail_[2] = {0, 0};  // what still sounds of the output before a restart, and its step
  float tailStep_[2] = {0, 0};
};

}  // namespace platform

#include "platform/audio/ac_coupling.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {
constexpr double kCornerHz = 8.0;        // the coupling capacitor's
constexpr double kStartCornerHz = 50.0;  // while a start's level is taken in
constexpr double kFadeInSeconds = 0.02;
constexpr double kTailSeconds = 0.01;
// An input held this long, with the standing level within half a step of it, is at rest: the level
// has settled (short of the tiny distances that make the arithmetic slow), and the output is
// silence until the next sound starts afresh.
constexpr size_t kHeldFrames = 256;
constexpr float kSettled = 0.5F;

float ShareOfCorner(double cornerHz, double rateHz) {
  return static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * cornerHz / rateHz));
}
}  // namespace

void AcCoupling::SetRate(double rateHz) {
  if (rateHz == rate_) return;
  rate_ = rateHz;
  slow_ = ShareOfCorner(kCornerHz, rateHz);
  fast_ = ShareOfCorner(kStartCornerHz, rateHz);
  fadeStep_ = static_cast<float>(1.0 / std::max(1.0, kFadeInSeconds * rateHz));
  tailFrames_ = static_cast<float>(std::max(1.0, kTailSeconds * rateHz));
}

void AcCoupling::Restart() {
  phase_ = Phase::kResting;
  haveRest_ = false;
  fade_ = 0;
  tail_[0] = last_[0];
  tail_[1] = last_[1];
  tailPending_ = true;
}

void AcCoupling::Process(const int16_t* stereoFrames, size_t frames, double rateHz, float gain,
                         float* left, float* right) {
  if (frames == 0) return;
  SetRate(rateHz);
  if (tailPending_) {
    tailPending_ = false;
    tailStep_[0] = tail_[0] / tailFrames_;
    tailStep_[1] = tail_[1] / tailFrames_;
  }
  size_t done = 0;
  while (done < frames) {
    const int16_t* in = stereoFrames + 2 * done;
    const size_t count = frames - done;
    switch (phase_) {
      case Phase::kResting:
        done += Rest(in, count, left + done, right + done);
        break;
      case Phase::kStarting:
        done += Start(in, count, gain, left + done, right + done);
        break;
      case Phase::kPlaying:
        Play(in, count, gain, left + done, right + done);
        done = frames;
        break;
    }
  }
  if (tail_[0] != 0 || tail_[1] != 0) AddTail(frames, left, right);
  last_[0] = left[frames - 1];
  last_[1] = right[frames - 1];
}

// While the input holds its resting frame nothing but the tail sounds; the first other frame
// starts the sound, its level taken as the standing one.
size_t AcCoupling::Rest(const int16_t* in, size_t frames, float* left, float* right) {
  if (!haveRest_) {
    rest_[0] = in[0];
    rest_[1] = in[1];
    haveRest_ = true;
  }
  size_t i = 0;
  while (i < frames && in[2 * i] == rest_[0] && in[2 * i + 1] == rest_[1]) ++i;
  std::fill(left, left + i, 0.0F);
  std::fill(right, right + i, 0.0F);
  if (i < frames) {
    phase_ = Phase::kStarting;
    fade_ = 0;
    held_ = 0;
    level_[0] = in[2 * i];
    level_[1] = in[2 * i + 1];
  }
  return i;
}

// The fade-in: the standing level follows fast at first and ever slower as the sound comes in.
size_t AcCoupling::Start(const int16_t* in, size_t frames, float gain, float* left, float* right) {
  size_t i = 0;
  for (; i < frames && fade_ < 1.0F; ++i) {
    const float share = fast_ + (slow_ - fast_) * fade_;
    const float l = static_cast<float>(in[2 * i]) - level_[0];
    const float r = static_cast<float>(in[2 * i + 1]) - level_[1];
    level_[0] += share * l;
    level_[1] += share * r;
    left[i] = l * fade_ * gain;
    right[i] = r * fade_ * gain;
    fade_ += fadeStep_;
  }
  if (fade_ >= 1.0F) {
    fade_ = 1.0F;
    phase_ = Phase::kPlaying;
  }
  return i;
}

// The capacitor alone: y[n] = x[n] - x[n-1] + p y[n-1], written as the input less a standing
// level that follows it, level[n] = p level[n-1] + (1 - p) x[n]. A level that has come to rest on
// a held input is a rest: the next sound is a start.
void AcCoupling::Play(const int16_t* in, size_t frames, float gain, float* left, float* right) {
  // Both sides at once, left in lane 0 and right in lane 1; two frames a step, the level carried
  // over both at once, so the chain from step to step is one multiply-add.
  using Pair = float __attribute__((vector_size(8)));
  const float share = slow_;
  const float keep = 1.0F - slow_;
  const Pair vShare = Pair{} + share, vKeep = Pair{} + keep, vKeep2 = Pair{} + keep * keep,
             vKeepShare = Pair{} + keep * share, vGain = Pair{} + gain;
  Pair level = {level_[0], level_[1]};
  size_t i = 0;
  for (; i + 1 < frames; i += 2) {
    const Pair x0 = {static_cast<float>(in[2 * i]), static_cast<float>(in[2 * i + 1])};
    const Pair x1 = {static_cast<float>(in[2 * i + 2]), static_cast<float>(in[2 * i + 3])};
    const Pair y0 = (x0 - level) * vGain;
    const Pair y1 = (x1 - (vKeep * level + vShare * x0)) * vGain;
    left[i] = y0[0];
    right[i] = y0[1];
    left[i + 1] = y1[0];
    right[i + 1] = y1[1];
    level = vKeep2 * level + (vKeepShare * x0 + vShare * x1);
  }
  if (i < frames) {
    const Pair x = {static_cast<float>(in[2 * i]), static_cast<float>(in[2 * i + 1])};
    const Pair y = (x - level) * vGain;
    left[i] = y[0];
    right[i] = y[1];
    level = vKeep * level + vShare * x;
  }
  level_[0] = level[0];
  level_[1] = level[1];
  NoteHeld(in, frames);
  if (held_ >= kHeldFrames && std::fabs(rest_[0] - level_[0]) < kSettled &&
      std::fabs(rest_[1] - level_[1]) < kSettled)
    phase_ = Phase::kResting;
}

// How many frames the input has held its last frame for, counted up to kHeldFrames.
void AcCoupling::NoteHeld(const int16_t* in, size_t frames) {
  const int16_t* last = in + 2 * (frames - 1);
  size_t run = 1;
  while (run < frames && run < kHeldFrames && in[2 * (frames - 1 - run)] == last[0] &&
         in[2 * (frames - 1 - run) + 1] == last[1])
    ++run;
  const bool same = rest_[0] == last[0] && rest_[1] == last[1];
  held_ = run == frames && same ? std::min(held_ + run, kHeldFrames) : run;
  rest_[0] = last[0];
  rest_[1] = last[1];
  haveRest_ = true;
}

// The output before a restart, ramping to nothing.
void AcCoupling::AddTail(size_t frames, float* left, float* right) {
  float* sides[2] = {left, right};
  for (int side = 0; side < 2; ++side) {
    float tail = tail_[side];
    const float step = tailStep_[side];
    float* out = sides[side];
    size_t i = 0;
    for (; i < frames; ++i) {
      out[i] += tail;
      const float next = tail - step;
      if ((next > 0) != (tail > 0) || next == 0) break;
      tail = next;
    }
    tail_[side] = i < frames ? 0.0F : tail;
  }
}

}  // namespace platform

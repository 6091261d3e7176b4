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
// A standing level this close to the input is the input: the level stops short of the tiny
// values that would make the arithmetic slow.
constexpr float kSnap = 1.0F / 1024;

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
// level that follows it.
void AcCoupling::Play(const int16_t* in, size_t frames, float gain, float* left, float* right) {
  float levelLeft = level_[0];
  float levelRight = level_[1];
  const float share = slow_;
  for (size_t i = 0; i < frames; ++i) {
    const float x = static_cast<float>(in[2 * i]);
    const float y = static_cast<float>(in[2 * i + 1]);
    float l = x - levelLeft;
    float r = y - levelRight;
    levelLeft = std::fabs(l) < kSnap ? x : levelLeft + share * l;
    levelRight = std::fabs(r) < kSnap ? y : levelRight + share * r;
    l = std::fabs(l) < kSnap ? 0.0F : l;
    r = std::fabs(r) < kSnap ? 0.0F : r;
    left[i] = l * gain;
    right[i] = r * gain;
  }
  level_[0] = levelLeft;
  level_[1] = levelRight;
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

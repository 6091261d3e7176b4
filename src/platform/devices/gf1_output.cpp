// The GF1's rendered frames going out to the mixer.
#include "platform/audio/audio_mixer.h"
#include "platform/devices/gf1.h"

namespace platform {

void Gf1::RenderSamples(size_t samples) {
  Render(samples);
  PushPending();
}

void Gf1::FlushOutput() {
  CatchUp();
  PushPending();
}

void Gf1::PushPending() {
  if (pendingFrames_ == 0) return;
  AudioInput* output = outputSource_ ? outputSource_() : output_;
  if (output != nullptr) output->Push(frames_.data(), pendingFrames_, outputRateHz());
  pendingFrames_ = 0;
}

}  // namespace platform

// A card's line output as the speakers get it: through the output's coupling capacitor, so the
// DAC's standing level (an 8-bit card's idle byte, a mixer's offset) never reaches the host.
#pragma once

#include "platform/audio/audio_mixer.h"

namespace platform {

// Passes every pushed frame through a first-order high-pass (about 8 Hz) to another input.
class AcCoupledInput : public AudioInput {
 public:
  explicit AcCoupledInput(AudioInput* line) : line_(line) {}
  void Push(const int16_t* stereoFrames, size_t frames, double rateHz) override;
  bool heard() const override { return line_ != nullptr && line_->heard(); }

 private:
  AudioInput* line_;
  double lastIn_[2] = {0, 0};
  double lastOut_[2] = {0, 0};
  double poleRate_ = 0.0;
  double pole_ = 0.0;
  std::vector<int16_t> buffer_;
};

}  // namespace platform

// The Sound Blaster's mixer chip (CT1345 on the Pro, CT1745 on the 16): a register file behind
// the index and data ports, reset by register 00h, and the output gains its volume registers
// give the card's digital stream.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine/machine_config.h"

namespace platform {

class SbMixerChip {
 public:
  explicit SbMixerChip(SbModel model);

  bool present() const { return model_ == SbModel::kSbPro || model_ == SbModel::kSb16; }
  void Reset();
  uint8_t Read(uint8_t reg) const;
  void Write(uint8_t reg, uint8_t value);

  // Register 0Eh bit 1: the Pro plays a transfer as alternating left and right bytes.
  bool stereoSwitch() const { return (regs_[0x0E] & 0x02) != 0; }
  // The voice output's gain on each side, 0 (silent) to 65536 (0 dB).
  int32_t leftGain() const { return leftGain_; }
  int32_t rightGain() const { return rightGain_; }

 private:
  void UpdateGains();

  SbModel model_;
  std::array<uint8_t, 256> regs_{};
  int32_t leftGain_ = 65536;
  int32_t rightGain_ = 65536;
};

}  // namespace platform

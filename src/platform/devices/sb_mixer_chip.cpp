#include "platform/devices/sb_mixer_chip.h"

#include <cmath>

namespace platform {

namespace {
// 0 dB is 65536; a level below the chip's range is silence.
int32_t GainOfDb(double db) {
  return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, db / 20.0)));
}

// A 4-bit volume nibble of the Pro's registers: 15 is 0 dB, each step down 4 dB.
int32_t GainOfNibble(uint8_t nibble) {
  return nibble == 0 ? 0 : GainOfDb(-4.0 * (15 - nibble));
}

// A 5-bit volume of the 16's registers (bits 7-3): 31 is 0 dB, each step down 2 dB, 0 is -62 dB.
double DbOfFiveBits(uint8_t reg) {
  return -2.0 * (31 - (reg >> 3));
}
}  // namespace

SbMixerChip::SbMixerChip(SbModel model) : model_(model) {
  Reset();
}

void SbMixerChip::Reset() {
  regs_.fill(0);
  if (model_ == SbModel::kSb16) {
    // -14 dB on master and voice, as the CT1745 comes out of reset; treble and bass flat.
    regs_[0x30] = regs_[0x31] = regs_[0x32] = regs_[0x33] = 24 << 3;
    regs_[0x44] = regs_[0x45] = regs_[0x46] = regs_[0x47] = 8 << 4;
  } else if (model_ == SbModel::kSbPro) {
    regs_[0x04] = regs_[0x22] = 0x99;
    regs_[0x0E] = 0x11;
  }
  UpdateGains();
}

uint8_t SbMixerChip::Read(uint8_t reg) const {
  if (!present()) return 0xFF;
  if (model_ == SbModel::kSb16 && reg == 0x22)
    return static_cast<uint8_t>((regs_[0x30] & 0xF0) | (regs_[0x31] >> 4));
  return regs_[reg];
}

void SbMixerChip::Write(uint8_t reg, uint8_t value) {
  if (!present()) return;
  if (reg == 0x00) {
    Reset();
    return;
  }
  regs_[reg] = value;
  if (model_ == SbModel::kSb16 && reg == 0x22) {
    // The 16 keeps the Pro's master register as a view of its own finer master registers.
    regs_[0x30] = static_cast<uint8_t>((value & 0xF0) | 0x08);
    regs_[0x31] = static_cast<uint8_t>((value << 4) | 0x08);
  }
  UpdateGains();
}

void SbMixerChip::UpdateGains() {
  if (model_ == SbModel::kSb16) {
    leftGain_ = GainOfDb(DbOfFiveBits(regs_[0x30]) + DbOfFiveBits(regs_[0x32]));
    rightGain_ = GainOfDb(DbOfFiveBits(regs_[0x31]) + DbOfFiveBits(regs_[0x33]));
  } else if (model_ == SbModel::kSbPro) {
    leftGain_ = GainOfNibble(regs_[0x22] >> 4);
    rightGain_ = GainOfNibble(regs_[0x22] & 0x0F);
  } else {
    leftGain_ = rightGain_ = 65536;
  }
}

}  // namespace platform

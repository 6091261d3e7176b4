// A stand-in GF1 for the player's tests: it keeps what the player writes (every register write in
// order, the DRAM bytes, the last value of each register) and answers position reads.
#pragma once

#include <cstdint>
#include <vector>

#include "gusplayer/gus_card.h"
#include "gusplayer/gus_clock.h"
#include "gusplayer/gus_state.h"
#include "platform/machine/device.h"

namespace gustest {

constexpr uint8_t kSelect = 0xFF;  // a voice select in the write log

struct RegisterWrite {
  uint8_t voice;
  uint8_t reg;  // kSelect for a voice select
  uint16_t value;
  uint32_t millisecond;  // the player's clock when it happened
};

class FakeGf1 : public platform::Device {
 public:
  explicit FakeGf1(uint16_t base) : base_(base) {}

  uint8_t Read8(uint16_t port) override {
    const uint16_t offset = static_cast<uint16_t>(port - base_);
    if (offset == 0x000) ++delayReads;
    if (offset == 0x105) return static_cast<uint8_t>(ReadRegister() >> 8);
    return 0;
  }
  uint16_t Read16(uint16_t port) override {
    if (port - base_ == 0x104) return ReadRegister();
    return static_cast<uint16_t>(Read8(port) | Read8(static_cast<uint16_t>(port + 1)) << 8);
  }
  void Write8(uint16_t port, uint8_t value) override {
    switch (port - base_) {
      case 0x000:
        mixWrites.push_back(value);
        break;
      case 0x102:
        voice_ = value & 31;
        Log(kSelect, voice_);
        break;
      case 0x103:
        reg_ = value;
        break;
      case 0x105:
        Store(value);
        break;
      case 0x107:
        dram[(static_cast<uint32_t>(Global(0x44) & 0x0F) << 16 | Global(0x43)) % dram.size()] =
            value;
        break;
      default:
        break;
    }
  }
  void Write16(uint16_t port, uint16_t value) override {
    if (port - base_ != 0x104) return;
    // 8-bit registers written as a word keep the high byte, as on the chip.
    Store(IsWide(reg_) ? value : static_cast<uint16_t>(value >> 8));
  }

  uint16_t Voice(uint8_t voice, uint8_t reg) const { return voiceRegs_[voice][reg & 0x3F]; }
  uint16_t Global(uint8_t reg) const { return globalRegs_[reg]; }
  uint32_t VoiceAddress(uint8_t voice, uint8_t highReg) const {
    return static_cast<uint32_t>(Voice(voice, highReg)) << 7 |
           (Voice(voice, static_cast<uint8_t>(highReg + 1)) >> 9 & 0x7F);
  }
  // Writes of one register (or voice selects, kSelect) to one voice.
  std::vector<RegisterWrite> WritesOf(uint8_t voice, uint8_t reg) const {
    std::vector<RegisterWrite> out;
    for (const auto& w : writes)
      if (w.voice == voice && w.reg == reg) out.push_back(w);
    return out;
  }

  std::vector<RegisterWrite> writes;
  std::vector<uint8_t> mixWrites;
  std::vector<uint8_t> dram = std::vector<uint8_t>(1 << 20, 0xEE);
  int delayReads = 0;
  uint32_t playedTo[32] = {};  // the position a read of 8Ah/8Bh reports, per voice
  bool reportPlayedTo = false;

 private:
  static bool IsWide(uint8_t reg) {
    return reg == 0x01 || (reg >= 0x02 && reg <= 0x05) || reg == 0x09 || reg == 0x0A ||
           reg == 0x0B || reg == 0x43;
  }
  uint16_t ReadRegister() const {
    const uint32_t position =
        reportPlayedTo ? playedTo[voice_] : VoiceAddress(voice_, gusplayer::gf1::kPositionHigh);
    if (reg_ == gusplayer::gf1::kReadPositionHigh) return gusplayer::Gf1AddressHigh(position);
    if (reg_ == gusplayer::gf1::kReadPositionLow) return gusplayer::Gf1AddressLow(position);
    return 0;
  }
  void Store(uint16_t value) {
    if (reg_ < 0x40 && reg_ != gusplayer::gf1::kActiveVoices) {
      voiceRegs_[voice_][reg_] = value;
    } else {
      globalRegs_[reg_] = value;
    }
    // DRAM traffic would drown the log; keep only the voice and chip registers.
    if (reg_ != 0x43 && reg_ != 0x44) Log(reg_, value);
  }
  void Log(uint8_t reg, uint16_t value) {
    writes.push_back({voice_, reg, value, gusplayer::Gus.MillisecondCounter.load()});
  }

  uint16_t base_;
  uint8_t voice_ = 0;
  uint8_t reg_ = 0;
  uint16_t voiceRegs_[32][64] = {};
  uint16_t globalRegs_[256] = {};
};

}  // namespace gustest

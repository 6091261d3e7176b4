// A GF1 on its own, driven through its ports as the player drives it, with its stream captured.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/devices/gf1.h"

namespace platform::gf1test {

constexpr uint16_t kBase = 0x240;

class Capture : public AudioInput {
 public:
  void Push(const int16_t* stereoFrames, size_t frames, double rateHz) override {
    frames_.insert(frames_.end(), stereoFrames, stereoFrames + frames * 2);
    rates.push_back(rateHz);
  }
  size_t frames() const { return frames_.size() / 2; }
  int16_t left(size_t i) const { return frames_[2 * i]; }
  int16_t right(size_t i) const { return frames_[2 * i + 1]; }
  void Clear() { frames_.clear(); }
  std::vector<double> rates;

 private:
  std::vector<int16_t> frames_;
};

// The chip with its ports reached as the player reaches them.
struct Card {
  explicit Card(uint32_t ramKb = 1024) : chip(kBase, ramKb, &out) {}

  void Select(uint8_t voice) { chip.Write8(kBase + 0x102, voice); }
  void Set8(uint8_t reg, uint8_t value) {
    chip.Write8(kBase + 0x103, reg);
    chip.Write8(kBase + 0x105, value);
  }
  void Set16(uint8_t reg, uint16_t value) {
    chip.Write8(kBase + 0x103, reg);
    chip.Write16(kBase + 0x104, value);
  }
  uint8_t Get8(uint8_t reg) {
    chip.Write8(kBase + 0x103, reg);
    return chip.Read8(kBase + 0x105);
  }
  uint16_t Get16(uint8_t reg) {
    chip.Write8(kBase + 0x103, reg);
    return chip.Read16(kBase + 0x104);
  }
  void Poke(uint32_t address, uint8_t value) {
    Set16(0x43, static_cast<uint16_t>(address));
    Set8(0x44, static_cast<uint8_t>(address >> 16));
    chip.Write8(kBase + 0x107, value);
  }
  uint8_t Peek(uint32_t address) {
    Set16(0x43, static_cast<uint16_t>(address));
    Set8(0x44, static_cast<uint8_t>(address >> 16));
    return chip.Read8(kBase + 0x107);
  }
  // The high and low forms of a DRAM byte address.
  void SetAddress(uint8_t highReg, uint32_t address) {
    Set16(highReg, static_cast<uint16_t>(address >> 7));
    Set16(static_cast<uint8_t>(highReg + 1), static_cast<uint16_t>((address & 0x7F) << 9));
  }
  uint32_t PositionRead() {
    const uint16_t high = Get16(0x8A);
    const uint16_t low = Get16(0x8B);
    return (static_cast<uint32_t>(high) << 7) | ((low >> 9) & 0x7F);
  }
  // The reset sequence: run, 20 voices, converter on, line out on.
  void Start(uint8_t voicesRegister = 0xD3) {
    chip.Write8(kBase, 0x03);
    Set8(0x4C, 0x00);
    Set8(0x4C, 0x01);
    Set8(0x0E, voicesRegister);
    Set8(0x4C, 0x03);
    chip.Write8(kBase, 0x00);
  }
  // A voice at full volume, panned to one side, playing [start, end) from start.
  void Play(uint8_t voice, uint32_t start, uint32_t end, uint16_t frequency, uint8_t mode,
            uint8_t pan = 0) {
    Select(voice);
    Set8(0x00, 0x03);
    SetAddress(0x02, start);
    SetAddress(0x04, end);
    SetAddress(0x0A, start);
    Set16(0x01, frequency);
    Set16(0x09, 0xFFF0);
    Set8(0x0D, 0x03);
    Set8(0x0C, pan);
    Set8(0x00, mode);
  }

  Capture out;
  Gf1 chip;
};

}  // namespace platform::gf1test

// UltraSound card access: where the card is, the GF1 register protocol on its ports, DRAM byte
// writes, the chip reset, the mix control, and the period-to-frequency and volume tables.
#pragma once

#include <cstdint>

namespace gusplayer {

constexpr int kGusFrequencyEntries = 909;
constexpr int kGusVolumeLevels = 64;
extern const uint16_t GusVolumeTable[kGusVolumeLevels];  // GF1 volume by player volume 0-63
constexpr uint16_t kGusSilentVolume = 0x4E20;            // GusVolumeTable[0]

// GF1 registers this player touches, by the names the emulated chip gives them.
namespace gf1 {
constexpr uint8_t kVoiceControl = 0x00, kFrequency = 0x01, kLoopStartHigh = 0x02,
                  kLoopStartLow = 0x03, kEndHigh = 0x04, kEndLow = 0x05, kRampRate = 0x06,
                  kRampStart = 0x07, kRampEnd = 0x08, kVolume = 0x09, kPositionHigh = 0x0A,
                  kPositionLow = 0x0B, kPan = 0x0C, kRampControl = 0x0D, kActiveVoices = 0x0E,
                  kDmaControl = 0x41, kDramAddressLow = 0x43, kDramAddressHigh = 0x44,
                  kTimerControl = 0x45, kSamplingControl = 0x49, kReset = 0x4C,
                  kReadPositionHigh = 0x8A, kReadPositionLow = 0x8B, kInterruptSource = 0x8F;
constexpr uint8_t kVoiceStop = 3, kVoiceOnce = 0, kVoiceLoop = 8;
constexpr uint8_t kRampStop = 3, kRampUp = 0x00, kRampDown = 0x40;
}  // namespace gf1

void Gf1SelectVoice(uint8_t voice);
void Gf1Write8(uint8_t reg, uint8_t value);
void Gf1Write16(uint8_t reg, uint16_t value);
uint8_t Gf1Read8(uint8_t reg);
uint16_t Gf1Read16(uint8_t reg);
void Gf1Delay();  // six reads of the mix control port
// Writes one byte of card DRAM; both address registers are written every time.
void Gf1DramWrite(uint32_t address, uint8_t value);

// A DRAM byte address in the two forms of a high/low register pair, and back.
constexpr uint16_t Gf1AddressHigh(uint32_t address) {
  return static_cast<uint16_t>((address >> 7) & 0x1FFF);
}
constexpr uint16_t Gf1AddressLow(uint32_t address) {
  return static_cast<uint16_t>((address & 0x7F) << 9);
}
constexpr uint16_t Gf1AddressFromForms(uint16_t high, uint16_t low) {
  return static_cast<uint16_t>((high << 7) | ((low >> 9) & 0x7F));
}
// Writes a DRAM address to a high/low register pair (position, loop start or end).
void Gf1WriteAddress(uint8_t highRegister, uint32_t address);
// Voice control 3 and ramp control 3 on one voice; its volume and addresses stay.
void Gf1StopVoice(uint8_t voice);

// Index into GusVolumeTable for volume 0-63 under master level 0-64, rounded half up, at most 63.
constexpr uint16_t GusVolumeIndex(uint16_t volume, uint16_t master) {
  const uint32_t product = static_cast<uint32_t>(volume) * master;
  uint32_t index = product / 64 + ((product & 0x20) != 0 ? 1 : 0);
  return static_cast<uint16_t>(index > 63 ? 63 : index);
}
uint16_t GusVolumeValue(uint16_t volume, uint16_t master);

// Fills GusFrequencyTable for periods 108-908 (the rest stays 0).
void GusFillFrequencyTable();
// GusFrequencyTable at a period, 0 for a period outside the table.
uint16_t GusFrequencyFor(uint32_t period);

}  // namespace gusplayer

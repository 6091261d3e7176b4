// The GF1 register protocol and the card set-up.
#include "gusplayer/gus_card.h"

#include <string>

#include "gusplayer/gus_player.h"
#include "gusplayer/gus_state.h"
#include "platform/pc.h"

namespace gusplayer {

const uint16_t GusVolumeTable[kGusVolumeLevels] = {
    0x4E20, 0x98D0, 0xA1A0, 0xA6A0, 0xABA0, 0xB010, 0xB280, 0xB4A0, 0xB700, 0xB930, 0xBB50,
    0xBD90, 0xBFB0, 0xC0D0, 0xC1E0, 0xC300, 0xC3F0, 0xC500, 0xC610, 0xC6F0, 0xC7E0, 0xC8E0,
    0xC9E0, 0xCAF0, 0xCBC0, 0xCCE0, 0xCDC0, 0xCEB0, 0xCFA0, 0xD040, 0xD0C0, 0xD150, 0xD1A0,
    0xD230, 0xD2C0, 0xD320, 0xD380, 0xD410, 0xD480, 0xD4E0, 0xD550, 0xD5C0, 0xD630, 0xD6A0,
    0xD720, 0xD790, 0xD810, 0xD890, 0xD900, 0xD990, 0xD9D0, 0xDA50, 0xDAD0, 0xDB20, 0xDBB0,
    0xDBF0, 0xDC80, 0xDCD0, 0xDD60, 0xDDB0, 0xDE40, 0xDE90, 0xDF30, 0xDF80};

namespace {
constexpr uint16_t kMixControl = 0x000, kInterruptStatus = 0x006, kVoiceSelect = 0x102,
                   kRegisterSelect = 0x103, kData16 = 0x104, kData8 = 0x105, kDramData = 0x107;
constexpr int kFirstFilledPeriod = 108;
constexpr int kSongVoices = 20;

uint16_t Port(uint16_t offset) {
  return static_cast<uint16_t>(Gus.GusBasePort + offset);
}
}  // namespace

void Gf1SelectVoice(uint8_t voice) {
  pc::PortWrite8(Port(kVoiceSelect), voice);
}

void Gf1Write8(uint8_t reg, uint8_t value) {
  pc::PortWrite8(Port(kRegisterSelect), reg);
  pc::PortWrite8(Port(kData8), value);
}

void Gf1Write16(uint8_t reg, uint16_t value) {
  pc::PortWrite8(Port(kRegisterSelect), reg);
  pc::PortWrite16(Port(kData16), value);
}

uint8_t Gf1Read8(uint8_t reg) {
  pc::PortWrite8(Port(kRegisterSelect), reg);
  return pc::PortRead8(Port(kData8));
}

uint16_t Gf1Read16(uint8_t reg) {
  pc::PortWrite8(Port(kRegisterSelect), reg);
  return pc::PortRead16(Port(kData16));
}

void Gf1Delay() {
  for (int i = 0; i < 6; ++i) (void)pc::PortRead8(Port(kMixControl));
}

void Gf1DramWrite(uint32_t address, uint8_t value) {
  Gf1Write16(gf1::kDramAddressLow, static_cast<uint16_t>(address & 0xFFFF));
  Gf1Write8(gf1::kDramAddressHigh, static_cast<uint8_t>(address >> 16));
  pc::PortWrite8(Port(kDramData), value);
}

void Gf1WriteAddress(uint8_t highRegister, uint32_t address) {
  Gf1Write16(highRegister, Gf1AddressHigh(address));
  Gf1Write16(static_cast<uint8_t>(highRegister + 1), Gf1AddressLow(address));
}

void Gf1StopVoice(uint8_t voice) {
  Gf1SelectVoice(voice);
  Gf1Write8(gf1::kVoiceControl, gf1::kVoiceStop);
  Gf1Write8(gf1::kRampControl, gf1::kRampStop);
}

uint16_t GusVolumeValue(uint16_t volume, uint16_t master) {
  return GusVolumeTable[GusVolumeIndex(volume, master)];
}

void GusFillFrequencyTable() {
  for (int p = kFirstFilledPeriod; p < kGusFrequencyEntries; ++p) {
    const uint32_t q = 3579364u / static_cast<uint32_t>(p);
    uint32_t f = q * 100 / 3030;
    if (q * 100 % 3030 >= 1515) ++f;
    Gus.GusFrequencyTable[p] = static_cast<uint16_t>(f);
  }
}

uint16_t GusFrequencyFor(uint32_t period) {
  return period < kGusFrequencyEntries ? Gus.GusFrequencyTable[period] : 0;
}

void GusReadConfig() {
  std::string value = pc::DosGetEnv("ULTRASND");
  if (value.size() > 255) value.resize(255);
  if (value.size() < 4 || value[3] != ',') return;
  const char c = value[1];
  Gus.GusBasePort = static_cast<uint16_t>(0x200 + 16 * (static_cast<uint8_t>(c) - 48));
  std::string line = "Using UltraSound at base address 2";
  line += c;
  line += "0h";
  pc::ConsoleWriteLine(line);
}

void GusSetMixer(uint16_t value) {
  Gus.GusMixerValue = value;
  pc::PortWrite8(Port(kMixControl), static_cast<uint8_t>(value));
}

void GusResetCard() {
  if (Gus.GusPlaying) GusStopPlaying();
  GusFillFrequencyTable();
  {
    pc::InterruptsOff cli;
    pc::PortWrite8(Port(kMixControl), 3);
    Gf1Write8(gf1::kReset, 0);
    Gf1Delay();
    Gf1Write8(gf1::kReset, 1);
    Gf1Delay();
    Gf1Write8(gf1::kDmaControl, 0);
    Gf1Write8(gf1::kTimerControl, 0);
    Gf1Write8(gf1::kSamplingControl, 0);
    Gf1Write8(gf1::kActiveVoices, 0xC0 | (kSongVoices - 1));
    // Nothing answering these two reads leaves the bus's FFh in both: no card is there.
    const uint8_t status = pc::PortRead8(Port(kInterruptStatus));
    const uint8_t dma = Gf1Read8(gf1::kDmaControl);
    Gus.CardFound = status != 0xFF || dma != 0xFF;
    (void)Gf1Read8(gf1::kSamplingControl);
    (void)Gf1Read8(gf1::kInterruptSource);
    for (int v = 31; v >= 0; --v) {
      Gf1SelectVoice(static_cast<uint8_t>(v));
      Gf1Write8(gf1::kVoiceControl, gf1::kVoiceStop);
      Gf1Write8(gf1::kRampControl, gf1::kRampStop);
    }
    (void)Gf1Read8(gf1::kDmaControl);
    (void)Gf1Read8(gf1::kSamplingControl);
    (void)Gf1Read8(gf1::kInterruptSource);
    Gf1Write8(gf1::kReset, 3);
    for (int v = 0; v < kSongVoices; ++v) {
      Gf1SelectVoice(static_cast<uint8_t>(v));
      Gf1Write8(gf1::kRampRate, 0x3F);
      Gf1Write16(gf1::kVolume, kGusSilentVolume);
    }
    pc::PortWrite8(Port(kMixControl), 0);
  }
  GusSetMixer(Gus.GusMixerValue);
}

}  // namespace gusplayer

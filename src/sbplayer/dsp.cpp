// The DSP and the mixer chip of the Sound Blaster, reached only through their ports.
#include <algorithm>

#include "platform/pc.h"
#include "sbplayer/sb_dsp.h"
#include "sbplayer/sb_player.h"
#include "sbplayer/sb_sequencer.h"
#include "sbplayer/sb_state.h"
#include "sbplayer/sb_transfer.h"

namespace sbplayer {

namespace {

constexpr uint16_t kMixerIndex = 0x4, kMixerData = 0x5, kDspReset = 0x6, kDspReadData = 0xA,
                   kDspWrite = 0xC, kDspReadStatus = 0xE;
constexpr uint8_t kDspReady = 0xAA;

uint16_t Port(uint16_t offset) {
  return static_cast<uint16_t>(Sb.BasePort + offset);
}

struct RateRow {
  uint8_t code;
  uint16_t rate;
  uint8_t timeConstant;
  uint8_t rateOffset;
  uint8_t tempoUnit;
};
constexpr RateRow kRates[] = {
    {8, 8000, 131, 1, 15},    {10, 10000, 156, 5, 19},  {13, 13333, 181, 10, 25},
    {16, 16666, 196, 14, 32}, {22, 22222, 211, 19, 44},
};

std::string PortText(uint16_t port) {
  if (port < 0x210 || port > 0x280 || (port & 0xF) != 0) return "";
  return std::to_string((port >> 8) & 0xF) + std::to_string((port >> 4) & 0xF) + "0";
}

std::string IrqText(uint8_t line) {
  switch (line) {
    case 2:
      return "2 h";
    case 3:
      return "3 h";
    case 5:
      return "5 h";
    case 7:
      return "7 h";
    case 16:
      return "10 h";
    default:
      return "";
  }
}

}  // namespace

bool DspWrite(uint8_t value) {
  for (int poll = 0; poll < kDspWaitPolls; ++poll) {
    if ((pc::PortRead8(Port(kDspWrite)) & 0x80) == 0) {
      pc::PortWrite8(Port(kDspWrite), value);
      return true;
    }
    pc::Idle();
  }
  return false;  // a DSP that never takes a byte is not there
}

uint8_t DspRead() {
  // The data port hands out each byte once; the read status says when one is waiting. A stale
  // AAh from the reset is skipped.
  for (int poll = 0; poll < kDspWaitPolls; ++poll) {
    if (pc::PortRead8(Port(kDspReadStatus)) & 0x80) {
      const uint8_t value = pc::PortRead8(Port(kDspReadData));
      if (value != kDspReady) return value;
    }
    pc::Idle();
  }
  return pc::PortRead8(Port(kDspReadData));
}

bool SbResetDsp() {
  ForgetSb16Transfer();
  pc::PortWrite8(Port(kDspReset), 1);
  pc::Idle();  // the reset pulse: the DSP wants it high for a few microseconds
  pc::PortWrite8(Port(kDspReset), 0);
  uint8_t last = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    (void)pc::PortRead8(Port(kDspReadStatus));
    last = pc::PortRead8(Port(kDspReadData));
    if (last == kDspReady) break;
    pc::Idle();
  }
  return last == kDspReady;
}

bool FindBasePort() {
  if (Sb.CardFound) return true;
  for (uint16_t port = 0x200; port <= 0x280 && !Sb.CardFound; port += 0x10) {
    Sb.BasePort = port;
    Sb.CardFound = SbResetDsp();
  }
  return Sb.CardFound;
}

void MixerWrite(uint8_t reg, uint8_t value) {
  pc::PortWrite8(Port(kMixerIndex), reg);
  pc::PortWrite8(Port(kMixerData), value);
}

uint8_t MixerRead(uint8_t reg) {
  pc::PortWrite8(Port(kMixerIndex), reg);
  return pc::PortRead8(Port(kMixerData));
}

void MixerReset() {
  pc::PortWrite8(Port(kMixerIndex), 0);
  pc::PortWrite8(Port(kMixerData), 0);
}

bool DetectMixerChip() {
  if (!Sb.CardFound || Sb.MixerChip) return Sb.MixerChip;
  MixerReset();
  const uint8_t old = MixerRead(0x22);
  MixerWrite(0x22, 0xF3);
  if (MixerRead(0x22) == 0xF3) {
    Sb.MixerChip = true;
    Sb.StereoOutput = true;
  }
  MixerWrite(0x22, old);
  return Sb.MixerChip;
}

void ReadDspVersion() {
  DspWrite(kDspVersion);
  Sb.DspMajor = DspRead();
  Sb.DspMinor = DspRead();
  Sb.DspVersionText = std::to_string(Sb.DspMajor) + "." + (Sb.DspMinor <= 9 ? "0" : "") +
                      std::to_string(Sb.DspMinor);
  if (Sb.DspVersionText.size() > 5) Sb.DspVersionText.resize(5);
}

void SetTimeConstant(uint8_t tc) {
  DspWrite(kDspSetTimeConstant);
  DspWrite(tc);
}

void SbSetMixRate(uint8_t code) {
  const auto* row = std::find_if(std::begin(kRates), std::end(kRates),
                                 [code](const RateRow& r) { return r.code == code; });
  if (row == std::end(kRates)) return;
  Sb.TimeConstant = row->timeConstant;
  SetTimeConstant(Sb.TimeConstant);
  Sb.RateOffset = row->rateOffset;
  Sb.TempoUnit = row->tempoUnit;
  // A row longer than the mixing buffers hold is cut to what they hold.
  Sb.BlockLength = static_cast<uint16_t>(
      std::min<uint32_t>(static_cast<uint16_t>(Sb.RowLength * Sb.TempoUnit), kMaxBlockLength));
  Sb.MixRate = row->rate;
}

void ApplyMixerTone() {
  if (Sb.Sb16Mode) {
    MixerWrite(0x44, 0xA0);
    MixerWrite(0x45, 0xA0);
    MixerWrite(0x46, 0xC0);
    MixerWrite(0x47, 0xC0);
  } else {
    MixerWrite(0x0E, MixerRead(0x0E) | 0x20);
  }
}

void SetMixerBalance(uint8_t a) {
  if (Sb.Sb16Mode) {
    uint8_t left = 12, right = 12;
    if (a < 12) right = a;
    if (a > 12) left = static_cast<uint8_t>(24 - std::min<uint8_t>(a, 24));
    MixerWrite(0x32, static_cast<uint8_t>(left * 16));
    MixerWrite(0x33, static_cast<uint8_t>(right * 16));
    return;
  }
  a = a / 2;
  if (a <= 6)
    MixerWrite(0x02, static_cast<uint8_t>(0xE0 + 2 * a));
  else if (a == 7)
    MixerWrite(0x02, 0xEE);
  else if (a <= 13)
    MixerWrite(0x02, static_cast<uint8_t>((13 - a) * 32 + 0x0E));
}

void SetMixerVolume(uint8_t level) {
  if (Sb.Sb16Mode) {
    MixerWrite(0x30, static_cast<uint8_t>(level * 8));
    MixerWrite(0x31, static_cast<uint8_t>(level * 8));
  } else if (Sb.MixerChip) {
    MixerWrite(0x22, static_cast<uint8_t>((level / 4) * 34));
  }
}

void SbReportCard() {
  pc::ConsoleClear();
  if (Sb.CardFound)
    pc::ConsoleWriteLine("Soundkaart op base " + PortText(Sb.BasePort) + "h met IRQ " +
                         IrqText(Sb.IrqLine) + " gevonden.");
  else
    pc::ConsoleWriteLine("Geen Soundblaster-compatibele kaart gevonden !");
  if (Sb.MixerChip) {
    pc::ConsoleWriteLine("Mixer - Chip gevonden");
    pc::ConsoleWriteLine(std::string("De gevonden kaart is") +
                         (Sb.DspMajor < 4 ? " een Soundblaster Pro of compatibel"
                                          : " een Soundblaster 16 ASP of compatibel"));
  } else {
    pc::ConsoleWriteLine("De gevonden kaart is een Soundblaster of compatibel");
  }
  pc::ConsoleWriteLine("Het versienummer luidt " + Sb.DspVersionText);
}

}  // namespace sbplayer

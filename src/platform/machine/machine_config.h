// Everything that shapes one emulated PC: the options of the command line, as plain data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class SbModel : uint8_t { kNone, kSb2, kSbPro, kSb16 };
enum class GusModel : uint8_t { kNone, kGus };
// Where the cards enter the mix: each model lifted to one common loudness, or each at the level
// the real card gives with the player's settings.
enum class CardLevel : uint8_t { kMatched, kAsCard };

struct PortRange {
  uint16_t low = 0;
  uint16_t high = 0;
};

struct MachineConfig {
  // Shared by both backends.
  bool headless = false;
  std::string driveC = ".";  // host folder mounted as C:
  // A read-only folder whose files show through on drive C: where the drive's own folder has no
  // entry of their name (an installed program's data file and songs); empty: none.
  std::string shippedFiles;
  std::vector<std::pair<std::string, std::string>> env;  // --env NAME=VALUE
  uint8_t windowsAl = 0x00;                              // --windows-al HEX
  std::optional<uint32_t> seed;                          // --seed N
  int scale = 2;                                         // --scale N
  bool aspect = false;                                   // --aspect (4:3)
  bool fullscreen = false;                               // --fullscreen
  uint32_t audioRateHz = 44100;  // the mixer's output: the window's audio device rate
  double volumeDb = 0.0;         // --volume DB: the mix's master volume
  int stereoWidth = 100;         // --stereo-width PERCENT: 0 mono .. 100 as the cards play
  bool stats = false;            // --stats: the run's pace on stderr at exit
  CardLevel cardLevel = CardLevel::kMatched;  // --card-level matched|as-card

  // Headless instruments.
  std::string keysFile;               // --keys FILE
  std::optional<uint64_t> maxFrames;  // --max-frames N
  std::string ioLog;                  // --io-log FILE
  std::vector<PortRange> ioLogPorts;  // --io-log-ports LO-HI,...
  std::string audioOut;               // --audio-out FILE.wav

  // Sound Blaster.
  SbModel sbModel = SbModel::kSb16;  // --sb-card none|sb2|sbpro|sb16
  uint16_t sbPort = 0x220;           // --sb-port HEX
  uint8_t sbIrq = 5;                 // --sb-irq 2|3|5|7
  std::string sbOut;                 // --sb-out FILE.wav
  double sbGainDb = 0.0;             // --sb-gain DB: added where its output enters the mix

  // Gravis UltraSound.
  GusModel gusModel = GusModel::kGus;  // --gus-card none|gus
  uint16_t gusPort = 0x240;            // --gus-port HEX
  uint32_t gusRamKb = 1024;            // --gus-ram 256|512|1024
  std::string gusOut;                  // --gus-out FILE.wav
  double gusGainDb = 0.0;              // --gus-gain DB: added where its output enters the mix
};

}  // namespace platform

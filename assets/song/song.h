// The song builder's model of a 4-channel "M.K." or 8-channel "8CHN" song: the instruments it
// synthesises, the patterns of rows and the order list, as read from a song source and before it
// is written out.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qbx::song {

constexpr int kChannels = 4;     // unless the source says otherwise
constexpr int kMaxChannels = 8;  // the most both players take
constexpr int kRows = 64;
constexpr int kMaxSamples = 31;
constexpr int kMaxPositions = 128;
constexpr int kMaxPatterns = 64;
constexpr int kTitleLength = 20;
constexpr int kSampleNameLength = 22;
constexpr uint32_t kMaxSampleBytes = 65534;

// A mistake in a song source or an instrument that cannot be made; the text names the line.
struct SongError : std::runtime_error {
  SongError(int line, const std::string& message);
  int line;
};

struct Cell {
  uint16_t period = 0;  // 0: no note
  uint8_t sample = 0;   // 0: none, 1-31
  uint8_t effect = 0;   // command 0-15
  uint8_t param = 0;
  bool operator==(const Cell&) const = default;
};

// [row][channel]; a 4-channel song leaves channels 5-8 empty.
using Pattern = std::array<std::array<Cell, kMaxChannels>, kRows>;

enum class Voice { kTone, kChip, kKick, kNoise, kSilence };

// The waveform of a chip voice: drawn exactly, not band-limited, as a sound chip would.
enum class Wave { kPulse, kTriangle, kSaw };

// How an instrument is synthesised. Times are in seconds at the rate a sample plays at for the
// note C-2 (period 428), about 8287 bytes a second; higher notes play it faster.
struct InstrumentSpec {
  int line = 0;    // where the source defines it
  int number = 0;  // 1-31
  std::string name;
  Voice voice = Voice::kTone;
  int volume = 64;  // the sample's default volume, 0-64
  double amp = 64;  // peak sample value, 1-127
  int cycle = 32;   // tone, chip: bytes per cycle of the chord's root
  int loop = 0;     // tone, chip: root cycles in the sustain loop; 0 plays once and fades out
  std::vector<int> chord = {1};         // tone, chip: frequency ratios of the voices, root first
  std::vector<double> harmonics = {1};  // tone: amplitude of harmonic 1, 2, ...
  double chorus = 0;                    // tone: level of a copy one cycle per loop sharper
  int vibrato_cycles = 0;               // tone: vibrato periods per loop (looped tones only)
  double vibrato_cents = 0;             // tone: vibrato depth
  double damping = 0;  // tone played once: harmonic h dies away 1 + damping x (h - 1) times faster
  Wave wave = Wave::kPulse;  // chip
  double duty = 0.5;         // chip pulse: the share of a cycle spent high
  int arpeggio = 0;  // chip: root cycles each chord voice sounds in turn; 0 sounds the root only
  double attack = 0.005;
  double decay = 0.3;    // looped tone: time to reach the sustain; others: decay time constant
  double sustain = 1.0;  // looped tone: level held in the loop, 0-1
  double length = 0.5;   // tones that play once, kick and noise: length of the sound
  double sweep_from = 150, sweep_to = 50;  // kick: pitch in Hz at the start and at rest
  double lowpass = 1.0;                    // noise: one-pole smoothing, 1 = none
  double highpass = 0.0;                   // noise: 0 = none, up to 0.99
  int hold = 1;                            // noise: bytes each random value is held
  uint32_t seed = 1;                       // noise: generator seed
};

struct Sample {
  std::string name;
  std::vector<int8_t> data;  // even length, at most kMaxSampleBytes
  uint8_t volume = 0;        // 0-64
  uint32_t loop_start = 0;   // bytes, even
  uint32_t loop_length = 0;  // bytes, even; 0 for a sample that plays once
};

struct SongSource {
  std::string title;
  int channels = kChannels;                 // 4 or 8
  std::vector<InstrumentSpec> instruments;  // in the order defined
  std::vector<Pattern> patterns;            // pattern 0 first, every one of them played
  std::vector<uint8_t> order;               // pattern numbers, 1-128 positions
};

// The Amiga period of a note (semitone 0-11 from C, octave 1-3); 0 when out of range.
uint16_t NotePeriod(int semitone, int octave);

}  // namespace qbx::song

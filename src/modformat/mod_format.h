// The MOD file's records as they lie in the file, for both players' loaders and for the one
// writer: big-endian numbers, byte-aligned fields, sizes and offsets checked at compile time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace modfile {

// A 16-bit number stored high byte first. Made of bytes only, so records have no padding.
struct BigEndian16 {
  uint8_t high = 0;
  uint8_t low = 0;

  constexpr uint16_t get() const { return static_cast<uint16_t>(high << 8 | low); }
  constexpr void set(uint16_t value) {
    high = static_cast<uint8_t>(value >> 8);
    low = static_cast<uint8_t>(value);
  }
};
static_assert(sizeof(BigEndian16) == 2 && alignof(BigEndian16) == 1);

struct SampleHeader {
  char name[22];
  BigEndian16 length;      // words
  uint8_t finetune;        // low four bits, signed -8..+7
  uint8_t volume;          // 0-64 in a sound file; taken as stored
  BigEndian16 loopStart;   // words from the start of the sample
  BigEndian16 loopLength;  // words
};
static_assert(sizeof(SampleHeader) == 30);
static_assert(offsetof(SampleHeader, length) == 22 && offsetof(SampleHeader, loopStart) == 26);

constexpr int kOrderEntries = 128;

struct SongData {
  uint8_t length;   // order entries in use
  uint8_t restart;  // restart position
  uint8_t order[kOrderEntries];
};
static_assert(sizeof(SongData) == 130);

// The header of the 31-sample variant, which the tag names.
struct Header31 {
  char title[20];
  SampleHeader samples[31];
  SongData song;
  char tag[4];
};
static_assert(sizeof(Header31) == 1084);
static_assert(offsetof(Header31, song) == 950 && offsetof(Header31, tag) == 1080);

// The header of the old 15-sample variant, which has no tag.
struct Header15 {
  char title[20];
  SampleHeader samples[15];
  SongData song;
};
static_assert(sizeof(Header15) == 600 && offsetof(Header15, song) == 470);

// Where one variant puts its records; the pattern data follows the header.
struct Layout {
  int samples;
  uint32_t sampleHeaders;  // offset of sample 1's header
  uint32_t songData;
  uint32_t patterns;
};
template <class Header>
constexpr Layout LayoutOf() {
  return {static_cast<int>(std::extent_v<decltype(Header::samples)>), offsetof(Header, samples),
          offsetof(Header, song), sizeof(Header)};
}
inline constexpr Layout kLayout31 = LayoutOf<Header31>();
inline constexpr Layout kLayout15 = LayoutOf<Header15>();
inline constexpr uint32_t kTagOffset = offsetof(Header31, tag);

constexpr int kRowsPerPattern = 64;
constexpr int kCellBytes = 4;
constexpr uint32_t PatternBytes(int channels) {
  return static_cast<uint32_t>(kRowsPerPattern * kCellBytes * channels);
}

// A pattern cell: sample number split over the high nibbles of bytes 0 and 2, a 12-bit period,
// the effect command in byte 2's low nibble and its parameter in byte 3.
constexpr uint8_t CellSample(const uint8_t* cell) {
  return static_cast<uint8_t>((cell[0] & 0xF0) + (cell[2] >> 4));
}
constexpr uint16_t CellPeriod(const uint8_t* cell) {
  return static_cast<uint16_t>((cell[0] & 0x0F) << 8 | cell[1]);
}
constexpr uint8_t CellCommand(const uint8_t* cell) {
  return cell[2] & 0x0F;
}
constexpr uint8_t CellParameter(const uint8_t* cell) {
  return cell[3];
}
struct CellBytes {
  uint8_t bytes[kCellBytes];
};
constexpr CellBytes EncodeCell(int sample, int period, int command, int parameter) {
  return {{static_cast<uint8_t>((sample & 0xF0) | ((period >> 8) & 0x0F)),
           static_cast<uint8_t>(period & 0xFF),
           static_cast<uint8_t>(((sample & 0x0F) << 4) | (command & 0x0F)),
           static_cast<uint8_t>(parameter)}};
}

// The effect commands of a cell. Each player gives them its own meaning.
enum Effect : uint8_t {
  kArpeggio = 0x0,
  kPortamentoUp = 0x1,
  kPortamentoDown = 0x2,
  kTonePortamento = 0x3,
  kVibrato = 0x4,
  kTonePortamentoVolumeSlide = 0x5,
  kVibratoVolumeSlide = 0x6,
  kTremolo = 0x7,
  kPanning = 0x8,
  kSampleOffset = 0x9,
  kVolumeSlide = 0xA,
  kPositionJump = 0xB,
  kSetVolume = 0xC,
  kPatternBreak = 0xD,
  kExtended = 0xE,
  kSetSpeed = 0xF,
};

// The extended commands of effect E, in the parameter's high nibble.
enum ExtendedEffect : uint8_t {
  kFineSlideUp = 0x1,
  kFineSlideDown = 0x2,
  kRetrigger = 0x9,
  kFineVolumeUp = 0xA,
  kFineVolumeDown = 0xB,
  kNoteCut = 0xC,
  kNoteDelay = 0xD,
};

}  // namespace modfile

// Reading a MOD file for the UltraSound player.
#include "gusplayer/gus_loader.h"

#include <algorithm>
#include <cstring>

#include "gusplayer/gus_card.h"
#include "gusplayer/gus_clock.h"
#include "gusplayer/gus_player_state.h"
#include "gusplayer/gus_sequencer.h"
#include "platform/pc.h"

namespace gusplayer {

uint16_t GusChannelCount = 4;
uint8_t GusSampleCount = 31;
modfile::Header31 GusHeader{};
modfile::Header15 GusShortHeader{};
uint8_t GusSongLength = 0;
uint8_t GusRestartPosition = 0;
uint8_t GusOrderList[kGusOrderEntries] = {};
uint16_t GusPatternCount = 0;
uint8_t* GusPatternMemory = nullptr;
uint16_t GusLoadError = 0;
uint32_t DramBase = 0;
uint32_t DramNextFree = 0;

uint32_t GusSampleDramStart[kGusSamples + 1] = {};
uint16_t GusSampleLength[kGusSamples + 1] = {};
uint8_t GusSampleVolume[kGusSamples + 1] = {};
uint8_t GusSampleFinetune[kGusSamples + 1] = {};
uint16_t GusSampleLoopStart[kGusSamples + 1] = {};
uint16_t GusSampleLoopLength[kGusSamples + 1] = {};

const uint8_t GusPanTable[3][kGusPannedVoices] = {
    {6, 8, 8, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
    {6, 6, 8, 8, 8, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
    {6, 6, 8, 8, 8, 8, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7},
};

namespace {
struct Tag {
  char text[5];
  uint16_t channels;
  uint16_t master;
};
constexpr Tag kTags[] = {
    {"M.K.", 4, 64}, {"FLT4", 4, 64}, {"6CHN", 6, 48}, {"8CHN", 8, 32}, {"OCTA", 8, 32}};

constexpr uint32_t kStagingBytes = 65536;
// A sample longer than this many bytes is cut: lengths are held in 16 bits.
constexpr uint32_t kLongestSample = 65534;

pc::DosBlock patternBlock;

// Reads count bytes at the file position; what the file does not have is left zero.
void ReadZeroFilled(pc::FileHandle file, void* into, uint32_t count) {
  auto* buffer = static_cast<uint8_t*>(into);
  std::memset(buffer, 0, count);
  uint32_t done = 0;
  while (done < count) {
    const uint32_t request = std::min<uint32_t>(count - done, 65535);
    const int32_t got = pc::DosRead(file, buffer + done, request);
    if (got <= 0) break;
    done += static_cast<uint32_t>(got);
    if (static_cast<uint32_t>(got) < request) break;
  }
}

void SetPans() {
  const int row = GusChannelCount == 8 ? 2 : GusChannelCount == 6 ? 1 : 0;
  for (int v = 0; v < kGusPannedVoices; ++v) {
    Gf1SelectVoice(static_cast<uint8_t>(v));
    Gf1Write8(gf1::kPan, GusPanTable[row][v]);
  }
}

void LoadSampleHeader(int s, const modfile::SampleHeader& header, uint16_t length) {
  GusSampleLength[s] = length;
  GusSampleFinetune[s] = header.finetune;
  GusSampleVolume[s] = header.volume;
  const uint32_t scale = GusSampleCount == 31 ? 2 : 1;
  uint32_t loopStart = header.loopStart.get() * scale;
  uint32_t loopLength = header.loopLength.get() * scale;
  if (loopStart >= length) {
    // A loop that begins at or past the sample's end cannot be played: the sample plays once.
    loopStart = 0;
    loopLength = 0;
  } else if (loopStart + loopLength > length) {
    loopLength = length - loopStart;
  }
  GusSampleLoopStart[s] = static_cast<uint16_t>(loopStart);
  GusSampleLoopLength[s] = static_cast<uint16_t>(loopLength);
}

template <class Header>
void TakeSongData(const Header& header) {
  GusSampleCount = static_cast<uint8_t>(std::size(header.samples));
  GusSongLength = std::min<uint8_t>(header.song.length, kGusOrderEntries);
  GusRestartPosition = header.song.restart;
  std::memcpy(GusOrderList, header.song.order, kGusOrderEntries);
}

template <class Header>
void LoadSamples(pc::FileHandle file, const Header& header, uint8_t* staging, uint32_t position) {
  DramNextFree = DramBase;
  for (int s = 1; s <= GusSampleCount; ++s) {
    const modfile::SampleHeader& sample = header.samples[s - 1];
    const uint32_t fileBytes = 2u * sample.length.get();
    uint16_t length = 0;
    if (fileBytes > 4) {
      length = static_cast<uint16_t>(std::min(fileBytes, kLongestSample));
      if (pc::DosSeek(file, position)) {
        ReadZeroFilled(file, staging, length);
      } else {
        std::memset(staging, 0, length);
      }
      const uint32_t start = DramNextFree;
      GusSampleDramStart[s] = start;
      for (uint32_t i = 0; i < length; ++i) Gf1DramWrite(start + i, staging[i]);
      Gf1DramWrite(start + length, staging[length - 1]);
      DramNextFree = start + length + 1;
    }
    position += fileBytes;
    LoadSampleHeader(s, sample, length);
  }
}

bool ReadSong(pc::FileHandle file) {
  GusMasterVolume = 64;
  ReadZeroFilled(file, &GusHeader, sizeof GusHeader);
  GusChannelCount = 4;
  bool known = false;
  for (const Tag& tag : kTags) {
    if (std::memcmp(GusHeader.tag, tag.text, 4) == 0) {
      known = true;
      GusChannelCount = tag.channels;
      GusMasterVolume = tag.master;
      break;
    }
  }
  uint32_t position = sizeof GusHeader;
  if (known) {
    TakeSongData(GusHeader);
  } else {
    pc::DosSeek(file, 0);
    ReadZeroFilled(file, &GusShortHeader, sizeof GusShortHeader);
    position = sizeof GusShortHeader;
    TakeSongData(GusShortHeader);
  }

  // Held in 16 bits so that an order entry of 255 still has its pattern.
  GusPatternCount =
      static_cast<uint16_t>(*std::max_element(GusOrderList, GusOrderList + kGusOrderEntries) + 1);
  const uint32_t patternBytes = GusPatternCount * 256u * GusChannelCount;
  patternBlock = pc::DosAllocate(patternBytes);
  if (patternBlock.segment == 0) return false;
  GusPatternMemory = patternBlock.data;
  ReadZeroFilled(file, GusPatternMemory, patternBytes);
  position += patternBytes;

  const pc::DosBlock staging = pc::DosAllocate(kStagingBytes);
  if (staging.segment == 0) {
    GusReleasePatterns();
    return false;
  }
  if (known) {
    LoadSamples(file, GusHeader, staging.data, position);
  } else {
    LoadSamples(file, GusShortHeader, staging.data, position);
  }
  pc::DosFree(staging);
  return true;
}
}  // namespace

void GusReleasePatterns() {
  if (patternBlock.segment != 0) pc::DosFree(patternBlock);
  patternBlock = {};
  GusPatternMemory = nullptr;
}

uint16_t GusLoadFile(const char* fileName) {
  GusRewindSong();
  GusClearChannels();
  const pc::FileHandle file = pc::DosOpen(fileName, pc::OpenMode::kRead);
  if (file == pc::kNoFile) {
    GusLoadError = kGusCannotOpen;
    return GusLoadError;
  }
  const bool read = ReadSong(file);
  SetPans();
  pc::DosClose(file);
  GusLoadError = read ? kGusLoaded : kGusNoMemory;
  return GusLoadError;
}

}  // namespace gusplayer

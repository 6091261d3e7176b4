// Reading a MOD file for the UltraSound player.
#include "gusplayer/gus_loader.h"

#include <algorithm>
#include <cstring>

#include "gusplayer/gus_card.h"
#include "gusplayer/gus_clock.h"
#include "gusplayer/gus_sequencer.h"
#include "gusplayer/gus_state.h"
#include "platform/pc.h"

namespace gusplayer {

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
  const int row = Gus.ChannelCount == 8 ? 2 : Gus.ChannelCount == 6 ? 1 : 0;
  for (int v = 0; v < kGusPannedVoices; ++v) {
    Gf1SelectVoice(static_cast<uint8_t>(v));
    Gf1Write8(gf1::kPan, GusPanTable[row][v]);
  }
}

void LoadSampleHeader(int s, const modfile::SampleHeader& header, uint16_t length) {
  Gus.SampleLength[s] = length;
  Gus.SampleFinetune[s] = header.finetune;
  Gus.SampleVolume[s] = header.volume;
  const uint32_t scale = Gus.SampleCount == 31 ? 2 : 1;
  uint32_t loopStart = header.loopStart.get() * scale;
  uint32_t loopLength = header.loopLength.get() * scale;
  if (loopStart >= length) {
    // A loop that begins at or past the sample's end cannot be played: the sample plays once.
    loopStart = 0;
    loopLength = 0;
  } else if (loopStart + loopLength > length) {
    loopLength = length - loopStart;
  }
  Gus.SampleLoopStart[s] = static_cast<uint16_t>(loopStart);
  Gus.SampleLoopLength[s] = static_cast<uint16_t>(loopLength);
}

template <class Header>
void TakeSongData(const Header& header) {
  Gus.SampleCount = static_cast<uint8_t>(std::size(header.samples));
  Gus.SongLength = std::min<uint8_t>(header.song.length, kGusOrderEntries);
  Gus.RestartPosition = header.song.restart;
  std::memcpy(Gus.GusOrderList, header.song.order, kGusOrderEntries);
}

template <class Header>
void LoadSamples(pc::FileHandle file, const Header& header, uint8_t* staging, uint32_t position) {
  Gus.DramNextFree = Gus.DramBase;
  for (int s = 1; s <= Gus.SampleCount; ++s) {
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
      const uint32_t start = Gus.DramNextFree;
      Gus.SampleDramStart[s] = start;
      for (uint32_t i = 0; i < length; ++i) Gf1DramWrite(start + i, staging[i]);
      Gf1DramWrite(start + length, staging[length - 1]);
      Gus.DramNextFree = start + length + 1;
    }
    position += fileBytes;
    LoadSampleHeader(s, sample, length);
  }
}

bool ReadSong(pc::FileHandle file) {
  Gus.MasterVolume = 64;
  ReadZeroFilled(file, &Gus.Header, sizeof Gus.Header);
  Gus.ChannelCount = 4;
  bool known = false;
  for (const Tag& tag : kTags) {
    if (std::memcmp(Gus.Header.tag, tag.text, 4) == 0) {
      known = true;
      Gus.ChannelCount = tag.channels;
      Gus.MasterVolume = tag.master;
      break;
    }
  }
  uint32_t position = sizeof Gus.Header;
  if (known) {
    TakeSongData(Gus.Header);
  } else {
    pc::DosSeek(file, 0);
    ReadZeroFilled(file, &Gus.ShortHeader, sizeof Gus.ShortHeader);
    position = sizeof Gus.ShortHeader;
    TakeSongData(Gus.ShortHeader);
  }

  // Held in 16 bits so that an order entry of 255 still has its pattern.
  Gus.PatternCount = static_cast<uint16_t>(
      *std::max_element(Gus.GusOrderList, Gus.GusOrderList + kGusOrderEntries) + 1);
  const uint32_t patternBytes = Gus.PatternCount * 256u * Gus.ChannelCount;
  Gus.PatternBlock = pc::DosAllocate(patternBytes);
  if (Gus.PatternBlock.segment == 0) return false;
  Gus.PatternMemory = Gus.PatternBlock.data;
  ReadZeroFilled(file, Gus.PatternMemory, patternBytes);
  position += patternBytes;

  const pc::DosBlock staging = pc::DosAllocate(kStagingBytes);
  if (staging.segment == 0) {
    GusReleasePatterns();
    return false;
  }
  if (known) {
    LoadSamples(file, Gus.Header, staging.data, position);
  } else {
    LoadSamples(file, Gus.ShortHeader, staging.data, position);
  }
  pc::DosFree(staging);
  return true;
}
}  // namespace

void GusReleasePatterns() {
  if (Gus.PatternBlock.segment != 0) pc::DosFree(Gus.PatternBlock);
  Gus.PatternBlock = {};
  Gus.PatternMemory = nullptr;
}

uint16_t GusLoadFile(const char* fileName) {
  GusRewindSong();
  GusClearChannels();
  const pc::FileHandle file = pc::DosOpen(fileName, pc::OpenMode::kRead);
  if (file == pc::kNoFile) {
    Gus.GusLoadError = kGusCannotOpen;
    return Gus.GusLoadError;
  }
  const bool read = ReadSong(file);
  SetPans();
  pc::DosClose(file);
  Gus.GusLoadError = read ? kGusLoaded : kGusNoMemory;
  return Gus.GusLoadError;
}

}  // namespace gusplayer

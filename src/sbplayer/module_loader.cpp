// Reading a MOD file into the module store, and giving the memory back.
#include <cstddef>
#include <cstring>
#include <new>

#include "modformat/mod_format.h"
#include "platform/pc.h"
#include "sbplayer/sb_module.h"
#include "sbplayer/sb_player.h"
#include "sbplayer/sb_sequencer.h"
#include "sbplayer/sb_state.h"

namespace sbplayer {

namespace {

using modfile::Layout;

// Always closes the file it opened, whatever way the load ends.
class OpenFile {
 public:
  explicit OpenFile(const std::string& name) : handle_(pc::DosOpen(name, pc::OpenMode::kRead)) {}
  ~OpenFile() { pc::DosClose(handle_); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  bool isOpen() const { return handle_ != pc::kNoFile; }
  int64_t size() const { return pc::DosFileSize(handle_); }
  // Seeks and reads exactly count bytes; false when the file has fewer.
  bool ReadAt(int64_t offset, void* buffer, uint32_t count) {
    if (offset < 0 || offset > 0xFFFFFFFFll) return false;
    if (!pc::DosSeek(handle_, static_cast<uint32_t>(offset))) return false;
    return ReadOn(buffer, count);
  }
  bool ReadOn(void* buffer, uint32_t count) {
    if (count == 0) return true;
    return pc::DosRead(handle_, buffer, count) == static_cast<int32_t>(count);
  }

 private:
  pc::FileHandle handle_;
};

uint16_t WordsToBytes(modfile::BigEndian16 words) {
  return static_cast<uint16_t>(uint32_t{words.get()} * 2);
}

// A load that went wrong holds nothing: no blocks, no samples, no patterns.
bool FailLoad() {
  ReleaseModuleBlocks();
  for (SampleInfo& sample : Sb.SampleTable) {
    sample.length = 0;
    sample.loopStart = 0;
    sample.loopLength = 0;
  }
  Sb.PatternCount = 0;
  Sb.SongLength = 0;
  return false;
}

bool ReadSampleHeaders(OpenFile& file, const Layout& layout, int64_t& sampleStart) {
  for (int s = 1; s <= layout.samples; ++s) {
    modfile::SampleHeader header;
    if (!file.ReadAt(layout.sampleHeaders + sizeof header * (s - 1), &header, sizeof header))
      return false;
    SampleInfo& sample = Sb.SampleTable[s];
    sample.length = WordsToBytes(header.length);
    sampleStart -= sample.length;
    sample.volume = header.volume;
    sample.loopStart = WordsToBytes(header.loopStart);
    sample.loopLength = WordsToBytes(header.loopLength);
  }
  for (int s = layout.samples + 1; s <= kMaxSamples; ++s) {
    // The volume of a sample the file does not have is left as the last song had it.
    Sb.SampleTable[s].length = 0;
    Sb.SampleTable[s].loopStart = 0;
    Sb.SampleTable[s].loopLength = 0;
  }
  return true;
}

bool ReadSampleData(OpenFile& file, const Layout& layout, int64_t sampleStart) {
  // More sample bytes than the file holds: the file is cut short.
  if (sampleStart < 0) return false;
  int64_t offset = sampleStart;
  for (int s = 1; s <= layout.samples; ++s) {
    SampleInfo& sample = Sb.SampleTable[s];
    if (sample.length == 0) continue;
    sample.data = new (std::nothrow) uint8_t[sample.length];
    if (!sample.data || !file.ReadAt(offset, sample.data, sample.length)) return false;
    offset += sample.length;
  }
  return true;
}

bool ReadPatterns(OpenFile& file, const Layout& layout, int64_t sampleStart) {
  const int64_t area = sampleStart - (layout.patterns - 1);
  // Kept in 8 bits; an area that holds no whole pattern gives none.
  Sb.PatternCount = area > 0 ? static_cast<uint8_t>(area / Sb.PatternSize) : 0;
  const uint32_t rowBytes = Sb.PatternSize / 64u;
  for (int p = 0; p < Sb.PatternCount; ++p) {
    uint8_t* block = new (std::nothrow) uint8_t[kPatternBlockBytes];
    if (!block) return false;
    std::memset(block, 0, kPatternBlockBytes);
    Sb.PatternStore[p] = block;
    if (!file.ReadAt(layout.patterns + int64_t{p} * Sb.PatternSize, nullptr, 0)) return false;
    for (int r = 0; r < 64; ++r)
      if (!file.ReadOn(block + kRowSlotBytes * r, rowBytes)) return false;
  }
  return true;
}

bool ReadOrders(OpenFile& file, const Layout& layout) {
  static_assert(kOrderListLength == modfile::kOrderEntries);
  const uint32_t order = layout.songData + offsetof(modfile::SongData, order);
  if (!file.ReadAt(order, Sb.OrderList.data() + 1, kOrderListLength)) return false;
  uint8_t length = 0;
  if (!file.ReadAt(layout.songData + offsetof(modfile::SongData, length), &length, 1)) return false;
  // The order list has 128 entries; a longer song plays those.
  Sb.SongLength = length > kOrderListLength ? kOrderListLength : length;
  return true;
}

}  // namespace

void ReleaseModuleBlocks() {
  for (uint8_t*& block : Sb.PatternStore) {
    delete[] block;
    block = nullptr;
  }
  for (SampleInfo& sample : Sb.SampleTable) {
    delete[] sample.data;
    sample.data = nullptr;
  }
}

bool ReadModuleFile() {
  Sb.OrderList.fill(0);
  OpenFile file(Sb.ModuleFileName);
  if (!file.isOpen()) return false;
  // Whatever an earlier song left behind is not ours to read into.
  ReleaseModuleBlocks();
  int64_t sampleStart = file.size();

  // A file too short to have a tag has none: it can only be the old 15-sample layout.
  char tag[4] = {0, 0, 0, 0};
  if (!file.ReadAt(modfile::kTagOffset, tag, sizeof tag)) std::memset(tag, 0, sizeof tag);
  const bool known = std::memcmp(tag, "FLT4", 4) == 0 || std::memcmp(tag, "M.K.", 4) == 0 ||
                     std::memcmp(tag, "8CHN", 4) == 0;
  const Layout& layout = known ? modfile::kLayout31 : modfile::kLayout15;

  if (!ReadSampleHeaders(file, layout, sampleStart)) return FailLoad();
  const bool eight = known && std::memcmp(tag, "8CHN", 4) == 0;
  Sb.ChannelCount = eight ? 8 : 4;
  Sb.PatternSize = eight ? 2048 : 1024;
  Sb.OutputShift = eight ? 3 : 2;

  if (!ReadSampleData(file, layout, sampleStart)) return FailLoad();
  if (!ReadPatterns(file, layout, sampleStart)) return FailLoad();
  if (!ReadOrders(file, layout)) return FailLoad();

  Sb.SongPosition = 0;
  Sb.Row = 0;
  return true;
}

void SbFreeModule() {
  // The mixer must never see a block after it is gone.
  SbStopPlaying();
  SilenceChannels();
  if (Sb.ModuleHeld) {
    for (uint8_t*& block : Sb.PatternStore) {
      delete[] block;
      block = nullptr;
    }
  }
  for (int s = 1; s <= kMaxSamples; ++s) {
    delete[] Sb.SampleTable[s].data;
    Sb.SampleTable[s].data = nullptr;
    Sb.SampleTable[s].length = 0;
  }
  Sb.ModuleReleased = true;
}

}  // namespace sbplayer

// Mixing the channels of a row into an 8-bit block.
#include <algorithm>
#include <array>

#include "sbplayer/sb_mixer.h"
#include "sbplayer/sb_module.h"
#include "sbplayer/sb_player.h"
#include "sbplayer/sb_sequencer.h"

namespace sbplayer {

uint16_t* LeftAccumulator = nullptr;
uint16_t* RightAccumulator = nullptr;
uint8_t* OutputBufferA = nullptr;
uint8_t* OutputBufferB = nullptr;
std::atomic<bool> NextBuffer{true};

namespace {

// A sample plays up to 20 bytes before its end; the loop ends there too.
constexpr int kSampleTail = 20;
constexpr uint32_t kMinLoopBytes = 10;

uint32_t SamplesPerBlock() {
  return std::min<uint32_t>(BlockLength, kAccumulatorWords);
}

void StartWords(uint16_t* accumulator) {
  // Every word starts at 8080h, so the sums stay above the shifted 8000h that is taken off below.
  std::fill_n(accumulator, kAccumulatorWords, uint16_t{0x8080});
}

// The word's shifted sum less the shifted start value, limited to a byte: a passage too loud for
// eight bits stays at the top instead of wrapping round into noise.
uint8_t OutputByte(uint16_t word, unsigned shift, int offset, unsigned volume) {
  const int level = std::clamp((word >> shift) - offset, 0, 255);
  return static_cast<uint8_t>((static_cast<unsigned>(level) * volume) >> 6);
}

}  // namespace

void MixChannel(int c) {
  ChannelState& channel = Channels[c];
  uint16_t* accumulator = channel.mixRoutine == MixRoutine::kLeft    ? LeftAccumulator
                          : channel.mixRoutine == MixRoutine::kRight ? RightAccumulator
                                                                     : nullptr;
  if (!accumulator) return;
  const uint8_t* data = channel.sampleData;
  const uint32_t end = channel.sampleLength > kSampleTail ? channel.sampleLength - kSampleTail : 0;
  // A loop that starts at or past the end point would read past the sample: it counts as none.
  const bool loops = channel.loopLength >= kMinLoopBytes && channel.loopStart < end;
  const uint32_t loopStart = channel.loopStart;
  // Each sample byte's share of the sum at this volume: the signed byte made unsigned (128 is
  // silence), times the volume, over 64.
  std::array<uint16_t, 256> scaled;
  for (unsigned b = 0; b < 256; ++b)
    scaled[b] = static_cast<uint16_t>(((b ^ 0x80u) * channel.volume) >> 6);
  const uint32_t step = channel.step;
  uint32_t position = channel.position;
  const uint32_t n = SamplesPerBlock();
  const uint64_t limit = uint64_t{end} << 16;
  uint32_t j = 0;
  while (j < n) {
    if ((position >> 16) >= end) {
      if (!loops || !data) {
        channel.mixRoutine = MixRoutine::kSilent;
        channel.volume = 0;
        break;
      }
      position = (loopStart << 16) | (position & 0xFFFF);
    }
    // The samples up to the end point need no end test: mix them in one run.
    uint64_t run = n - j;
    if (step != 0) run = std::min<uint64_t>(run, (limit - position + step - 1) / step);
    uint16_t* out = accumulator + j;
    for (uint32_t t = 0; t < run; ++t) {
      out[t] = static_cast<uint16_t>(out[t] + scaled[data[position >> 16]]);
      position += step;
    }
    j += static_cast<uint32_t>(run);
  }
  channel.position = position;
}

void MixBlock() {
  uint8_t* target = NextBuffer.load() ? OutputBufferA : OutputBufferB;
  if (!target || !LeftAccumulator || !RightAccumulator) return;
  const uint32_t n = SamplesPerBlock();
  StartWords(LeftAccumulator);
  if (MixStereo) StartWords(RightAccumulator);
  for (int c = 1; c <= ChannelCount && c <= kMaxChannels; ++c) MixChannel(c);

  const unsigned shift = OutputShift;
  const int offset = 0x8000 >> shift;
  const unsigned volume = std::min<unsigned>(MasterVolume.load(), 64);
  if (MixStereo) {
    for (uint32_t i = 0; i < n; ++i) {
      target[2 * i] = OutputByte(LeftAccumulator[i], shift, offset, volume);
      target[2 * i + 1] = OutputByte(RightAccumulator[i], shift, offset, volume);
    }
  } else {
    for (uint32_t i = 0; i < n; ++i)
      target[i] = OutputByte(LeftAccumulator[i], shift, offset, volume);
  }
}

}  // namespace sbplayer

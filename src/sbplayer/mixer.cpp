// Mixing the channels of a row into an 8-bit block.
#include <algorithm>

#include "sbplayer/sb_mixer.h"
#include "sbplayer/sb_module.h"
#include "sbplayer/sb_player.h"
#include "sbplayer/sb_sequencer.h"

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
  const unsigned volume = channel.volume;
  const uint32_t step = channel.step;
  uint32_t position = channel.position;
  const uint32_t n = SamplesPerBlock();
  for (uint32_t j = 0; j < n; ++j) {
    if ((position >> 16) >= end) {
      if (!loops || !data) {
        channel.mixRoutine = MixRoutine::kSilent;
        channel.volume = 0;
        break;
      }
      position = (loopStart << 16) | (position & 0xFFFF);
    }
    const unsigned u = data[position >> 16] ^ 0x80u;
    accumulator[j] = static_cast<uint16_t>(accumulator[j] + ((u * volume) >> 6));
    position += step;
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

// Mixing the channels of a row into an 8-bit block.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "sbplayer/sb_mixer.h"
#include "sbplayer/sb_module.h"
#include "sbplayer/sb_player.h"
#include "sbplayer/sb_sequencer.h"
#include "sbplayer/sb_state.h"

namespace sbplayer {

namespace {

// A sample plays up to 20 bytes before its end; the loop ends there too.
constexpr int kSampleTail = 20;
constexpr uint32_t kMinLoopBytes = 10;

uint32_t SamplesPerBlock() {
  return std::min<uint32_t>(Sb.BlockLength, kAccumulatorWords);
}

void StartWords(uint16_t* accumulator, uint32_t n) {
  // Every word starts at 8080h, so the sums stay above the shifted 8000h that is taken off below.
  // Words past the block's n are neither mixed nor read.
  std::fill_n(accumulator, n, uint16_t{0x8080});
}

// The word's shifted sum less the shifted start value, limited to a byte: a passage too loud for
// eight bits stays at the top instead of wrapping round into noise.
uint8_t OutputByte(uint16_t word, unsigned shift, int offset, unsigned volume) {
  const int level = std::clamp((word >> shift) - offset, 0, 255);
  return static_cast<uint8_t>((static_cast<unsigned>(level) * volume) >> 6);
}

// The block's bytes from the words: the loops are plain so that the compiler vectorises them.
void OutputMono(const uint16_t* __restrict words, uint8_t* __restrict target, uint32_t n,
                unsigned shift, int offset, unsigned volume) {
  for (uint32_t i = 0; i < n; ++i) target[i] = OutputByte(words[i], shift, offset, volume);
}

void OutputStereo(const uint16_t* __restrict left, const uint16_t* __restrict right,
                  uint8_t* __restrict target, uint32_t n, unsigned shift, int offset,
                  unsigned volume) {
  // A frame's two bytes as one little-endian word: left first, then right.
  static_assert(std::endian::native == std::endian::little);
  for (uint32_t i = 0; i < n; ++i) {
    const auto frame = static_cast<uint16_t>(OutputByte(left[i], shift, offset, volume) |
                                             (OutputByte(right[i], shift, offset, volume) << 8));
    std::memcpy(target + 2 * i, &frame, sizeof frame);
  }
}

}  // namespace

void MixChannel(int c) {
  ChannelState& channel = Sb.Channels[c];
  uint16_t* accumulator = channel.mixRoutine == MixRoutine::kLeft    ? Sb.LeftAccumulator
                          : channel.mixRoutine == MixRoutine::kRight ? Sb.RightAccumulator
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
    uint16_t* const end4 = out + (run & ~uint64_t{3});
    uint16_t* const runEnd = out + run;
    // Four samples a turn: their positions do not wait on each other.
    for (; out != end4; out += 4) {
      const uint32_t p1 = position + step;
      const uint32_t p2 = p1 + step;
      const uint32_t p3 = p2 + step;
      out[0] = static_cast<uint16_t>(out[0] + scaled[data[position >> 16]]);
      out[1] = static_cast<uint16_t>(out[1] + scaled[data[p1 >> 16]]);
      out[2] = static_cast<uint16_t>(out[2] + scaled[data[p2 >> 16]]);
      out[3] = static_cast<uint16_t>(out[3] + scaled[data[p3 >> 16]]);
      position = p3 + step;
    }
    for (; out != runEnd; ++out) {
      *out = static_cast<uint16_t>(*out + scaled[data[position >> 16]]);
      position += step;
    }
    j += static_cast<uint32_t>(run);
  }
  channel.position = position;
}

void MixBlock() {
  uint8_t* target = Sb.NextBuffer.load() ? Sb.OutputBufferA : Sb.OutputBufferB;
  if (!target || !Sb.LeftAccumulator || !Sb.RightAccumulator) return;
  const uint32_t n = SamplesPerBlock();
  StartWords(Sb.LeftAccumulator, n);
  if (Sb.MixStereo) StartWords(Sb.RightAccumulator, n);
  for (int c = 1; c <= Sb.ChannelCount && c <= kMaxChannels; ++c) MixChannel(c);

  const unsigned shift = Sb.OutputShift;
  const int offset = 0x8000 >> shift;
  const unsigned volume = std::min<unsigned>(Sb.MasterVolume.load(), 64);
  if (Sb.MixStereo)
    OutputStereo(Sb.LeftAccumulator, Sb.RightAccumulator, target, n, shift, offset, volume);
  else
    OutputMono(Sb.LeftAccumulator, target, n, shift, offset, volume);
}

}  // namespace sbplayer

// The mixer's bytes for the cases that matter: channels at rest, full scale, the master volume,
// volumes above 64, sample ends and loops, mono and stereo.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "sbplayer/sb_mixer.h"
#include "sbplayer/sb_module.h"
#include "sbplayer/sb_player.h"
#include "sbplayer/sb_sequencer.h"
#include "sbplayer/sb_state.h"

using namespace sbplayer;

namespace {

class Mixer : public ::testing::Test {
 protected:
  void SetUp() override {
    Sb.LeftAccumulator = left_.data();
    Sb.RightAccumulator = right_.data();
    Sb.OutputBufferA = a_.data();
    Sb.OutputBufferB = b_.data();
    Sb.NextBuffer = true;
    Sb.MasterVolume = 64;
    Sb.MixStereo = false;
    SilenceChannels();
  }
  // Channel c plays a sample of length bytes, every byte value, at volume and step.
  void Play(int c, std::vector<uint8_t>& data, uint8_t volume, uint32_t step = 0x10000,
            MixRoutine side = MixRoutine::kLeft) {
    ChannelState& ch = Sb.Channels[c];
    ch.mixRoutine = side;
    ch.sampleData = data.data();
    ch.sampleLength = static_cast<uint16_t>(data.size());
    ch.volume = volume;
    ch.step = step;
    ch.position = 0;
    ch.loopStart = 0;
    ch.loopLength = 0;
  }
  void Mix(uint16_t samples, int channels, uint16_t shift) {
    Sb.BlockLength = samples;
    Sb.ChannelCount = channels;
    Sb.OutputShift = shift;
    MixBlock();
  }

  std::array<uint16_t, 4000> left_{}, right_{};
  std::array<uint8_t, 8000> a_{}, b_{};
};

TEST_F(Mixer, ByteForEachEdgeCase) {
  struct Case {
    const char* name;
    int channels;
    uint8_t value;   // every sample byte (signed, 00h is silence)
    uint8_t volume;  // of every channel
    uint8_t master;
    uint8_t expected;
  };
  const Case cases[] = {
      {"4 at rest", 4, 0x00, 64, 64, 0xA0},
      {"8 at rest", 8, 0x00, 64, 64, 0x90},
      {"4 at full scale saturate", 4, 0x7F, 64, 64, 0xFF},
      {"8 at full scale", 8, 0x7F, 64, 64, 0xFF},
      {"4 at the lowest value", 4, 0x80, 64, 64, 0x20},
      {"master 32 halves, rounding down", 4, 0x00, 64, 32, 0x50},
      {"master 0", 4, 0x7F, 64, 0, 0x00},
      {"volume 0", 4, 0x7F, 0, 64, 0x20},
      {"volume 80 from effect C", 4, 0x40, 80, 64, 0xFF},
      {"one channel of 4 at volume 80", 1, 0x40, 80, 64, 0x20 + ((0xC0 * 80) >> 6 >> 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SilenceChannels();
    std::vector<uint8_t> data(200, c.value);
    for (int ch = 1; ch <= c.channels; ++ch) Play(ch, data, c.volume);
    Sb.MasterVolume = c.master;
    Mix(100, c.channels == 1 ? 4 : c.channels, c.channels == 8 ? 3 : 2);
    EXPECT_EQ(a_[0], c.expected);
    EXPECT_EQ(a_[99], c.expected);
  }
}

TEST_F(Mixer, SilentChannelsAddNothingAndBuffersAlternateByNextBuffer) {
  Mix(50, 4, 2);
  EXPECT_EQ(a_[0], 0x20);  // nothing plays: 8080h >> 2 less 2000h
  Sb.NextBuffer = false;
  std::vector<uint8_t> data(200, 0x00);
  Play(1, data, 64);
  a_.fill(0xAB);
  Mix(50, 4, 2);
  EXPECT_EQ(a_[0], 0xAB) << "buffer A is left alone";
  EXPECT_EQ(b_[0], 0x40);
  EXPECT_EQ(b_[50], 0x00) << "only BlockLength bytes are written";
}

TEST_F(Mixer, StereoInterleavesTheSides) {
  std::vector<uint8_t> quiet(200, 0x00), loud(200, 0x7F);
  Sb.MixStereo = true;
  Play(1, quiet, 64, 0x10000, MixRoutine::kLeft);
  Play(2, quiet, 64, 0x10000, MixRoutine::kLeft);
  Play(3, quiet, 64, 0x10000, MixRoutine::kRight);
  Play(4, quiet, 64, 0x10000, MixRoutine::kRight);
  Mix(100, 4, 2);
  EXPECT_EQ(a_[0], 0x60);
  EXPECT_EQ(a_[1], 0x60);
  Play(1, quiet, 64, 0x10000, MixRoutine::kLeft);
  Play(2, quiet, 64, 0x10000, MixRoutine::kLeft);
  Play(3, loud, 64, 0x10000, MixRoutine::kRight);
  Play(4, quiet, 64, 0x10000, MixRoutine::kRight);
  Mix(100, 4, 2);
  EXPECT_EQ(a_[198], 0x60);
  EXPECT_EQ(a_[199], (0x8080 + 0xFF + 0x80) / 4 - 0x2000);
}

// The bytes one channel reads, recovered from a single channel's output.
std::vector<int> BytesPlayed(const std::array<uint8_t, 8000>& out, int n) {
  std::vector<int> played;
  for (int i = 0; i < n; ++i) played.push_back(out[i]);
  return played;
}

TEST_F(Mixer, SampleEndsTwentyBytesBeforeItsEnd) {
  // Byte i of the sample is i - 128 signed, so the output shows the index it read.
  std::vector<uint8_t> ramp(100);
  for (int i = 0; i < 100; ++i) ramp[i] = static_cast<uint8_t>(i ^ 0x80);
  Play(1, ramp, 64);
  Mix(200, 4, 0);  // shift 0: each byte is the low byte of 8080h + index - 8000h
  for (int i = 0; i < 80; ++i) ASSERT_EQ(a_[i], std::min(0x80 + i, 255)) << i;
  EXPECT_EQ(a_[80], 0x80) << "stopped after 80 samples";
  EXPECT_EQ(Sb.Channels[1].mixRoutine, MixRoutine::kSilent);
  EXPECT_EQ(Sb.Channels[1].volume, 0);
}

TEST_F(Mixer, LoopRunsFromItsStartToTheSameEndPoint) {
  std::vector<uint8_t> ramp(100);
  for (int i = 0; i < 100; ++i) ramp[i] = static_cast<uint8_t>(i ^ 0x80);
  for (uint32_t loopLength : {10u, 60u, 2u}) {
    SCOPED_TRACE(loopLength);
    Play(1, ramp, 64);
    Sb.Channels[1].loopStart = 40;
    Sb.Channels[1].loopLength = loopLength;
    Mix(200, 4, 0);
    std::vector<int> expected;
    for (int i = 0; i < 200; ++i) {
      if (loopLength < 10)
        expected.push_back(i < 80 ? 0x80 + i : 0x80);
      else
        expected.push_back(0x80 + (i < 80 ? i : 40 + (i - 80) % 40));
    }
    EXPECT_EQ(BytesPlayed(a_, 200), expected);
  }
}

TEST_F(Mixer, OddSamplesStayInsideTheirData) {
  struct Case {
    const char* name;
    uint16_t length;
    uint32_t loopStart, loopLength, position;
  };
  const Case cases[] = {
      {"shorter than 21 bytes ends at once", 20, 0, 50, 0},
      {"loop start past the end point", 100, 90, 50, 0},
      {"offset past the end", 100, 0, 0, 9000u << 16},
      {"empty", 0, 0, 20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> data(c.length, 0x7F);
    Play(1, data, 64);
    Sb.Channels[1].loopStart = c.loopStart;
    Sb.Channels[1].loopLength = c.loopLength;
    Sb.Channels[1].position = c.position;
    Mix(100, 4, 2);
    EXPECT_EQ(a_[99], 0x20);
    EXPECT_EQ(Sb.Channels[1].mixRoutine, MixRoutine::kSilent);
  }
}

TEST_F(Mixer, FractionalStepsAndLongBlocks) {
  std::vector<uint8_t> ramp(3000);
  for (int i = 0; i < 3000; ++i) ramp[i] = static_cast<uint8_t>((i & 0x7F) ^ 0x80);
  Play(1, ramp, 64, 0x8000);  // half speed: every byte twice
  Mix(4000, 4, 0);
  EXPECT_EQ(a_[0], 0x80);
  EXPECT_EQ(a_[1], 0x80);
  EXPECT_EQ(a_[2], 0x81);
  EXPECT_EQ(a_[3999], 0x80 + (1999 & 0x7F));
  EXPECT_EQ(Sb.Channels[1].position, 4000u * 0x8000);
  Sb.BlockLength = 60000;  // never more than the buffers hold
  MixBlock();
}

}  // namespace

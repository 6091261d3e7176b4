// DMA playback in machine time: block lengths and rates, the block-end interrupt, auto-initialise
// against single-cycle, bytes the controller cannot give, the stereo formats, the speaker and the
// mixer chip's volumes, and the raw recording of the DSP's stream.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sb_test_rig.h"

namespace {

using platform::SbModel;
using platform::Tick;
using sbtest::Ms;
using sbtest::Rig;

std::string TempPath(const char* name) {
  return std::string(::testing::TempDir()) + name + std::to_string(::getpid()) + ".wav";
}

void Fill(uint8_t* at, size_t n, uint8_t seed) {
  for (size_t i = 0; i < n; ++i) at[i] = static_cast<uint8_t>(seed + i * 13 + (i >> 8));
}

// The left samples the card pushed, back as the bytes they came from (at 0 dB).
std::vector<uint8_t> LeftBytes(const sbtest::CapturedAudio& audio) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < audio.frames.size(); i += 2)
    out.push_back(static_cast<uint8_t>((audio.frames[i] >> 8) + 128));
  return out;
}

TEST(SbCardPlayback, BlockAtTc211EndsAfter54MsOnTheCardsLine) {
  for (SbModel model : {SbModel::kSb2, SbModel::kSbPro, SbModel::kSb16}) {
    Rig rig(model);
    ASSERT_TRUE(rig.Reset());
    rig.ProgramDma(0x23458, 1200);
    rig.Dsp({0x40, 211, 0x14, 0xAF, 0x04});  // 1200 bytes
    rig.RunUntil(Ms(53.9));
    EXPECT_TRUE(rig.irqs.empty());
    rig.RunUntil(Ms(54.4));
    ASSERT_EQ(rig.irqs, std::vector<uint8_t>{sbtest::kLine}) << int(model);
    EXPECT_GE(rig.irqTicks[0], Ms(54.0));
    rig.RunUntil(Ms(300));
    EXPECT_EQ(rig.irqs.size(), 1u) << "single-cycle stops at the block's end";
    EXPECT_FALSE(rig.card.playing());
  }
}

TEST(SbCardPlayback, RaisesTheLineItWasGiven) {
  for (uint8_t line : {2, 3, 5, 7}) {
    Rig rig(SbModel::kSbPro, "", line);
    ASSERT_TRUE(rig.Reset());
    rig.ProgramDma(0x1000, 10);
    rig.Dsp({0x40, 156, 0x14, 9, 0});
    rig.RunUntil(Ms(2));
    EXPECT_EQ(rig.irqs, std::vector<uint8_t>{line});
  }
}

TEST(SbCardPlayback, HighSpeedTransferUsesTheBlockLength) {
  Rig rig(SbModel::kSb2);
  ASSERT_TRUE(rig.Reset());
  rig.ProgramDma(0x10000, 2000);
  rig.Dsp({0x40, 211, 0x48, 0xCF, 0x07, 0x91});  // 2000 bytes: 90 ms
  rig.RunUntil(Ms(89.9));
  EXPECT_TRUE(rig.irqs.empty());
  rig.RunUntil(Ms(91));
  EXPECT_EQ(rig.irqs.size(), 1u);
  EXPECT_FALSE(rig.card.playing());
}

TEST(SbCardPlayback, InterruptLineStaysUpUntilStatusIsRead) {
  Rig rig(SbModel::kSb16);
  ASSERT_TRUE(rig.Reset());
  rig.ProgramDma(0x20000, 100, true);
  rig.Dsp({0x40, 156, 0xC6, 0x00, 99, 0});  // 100 bytes at 10 kHz: 10 ms a block
  rig.RunUntil(Ms(35));
  EXPECT_EQ(rig.irqs.size(), 1u) << "three blocks, one edge";
  EXPECT_TRUE(rig.card.playing()) << "auto-initialise goes on";
  rig.In(0x0E);
  rig.RunUntil(Ms(45));
  EXPECT_EQ(rig.irqs.size(), 2u);
}

// The player's own scheme on the 16: C6h once, then at every block end the controller is set to
// the other buffer and 45h keeps the DSP going.
TEST(SbCardPlayback, AutoInitWith45hPlaysBlocksBackToBack) {
  const std::string path = TempPath("sb_chain");
  constexpr uint32_t kA = 0x30000, kB = 0x32000, kLength = 2772;
  std::vector<uint8_t> expected;
  {
    Rig rig(SbModel::kSb16, path);
    Fill(rig.memory() + kA, kLength, 1);
    Fill(rig.memory() + kB, kLength, 100);
    ASSERT_TRUE(rig.Reset());
    for (uint8_t reg : {0x30, 0x31, 0x32, 0x33}) rig.Mixer(reg, 0xF8);  // 0 dB
    bool nextIsA = false;
    auto blockEnd = [&] {
      rig.In(0x0E);
      rig.ProgramDma(nextIsA ? kA : kB, kLength);
      rig.Dsp({0x40, 211, 0x45});
      nextIsA = !nextIsA;
    };
    rig.ProgramDma(kA, kLength);
    rig.Dsp({0x40, 211, 0xC6, 0x00, 0xD3, 0x0A});
    const double blockMs = kLength * 0.045;
    rig.RunUntil(Ms(4 * blockMs + 0.01), blockEnd);
    ASSERT_EQ(rig.irqs.size(), 4u);
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(platform::SecondsFromTicks(rig.irqTicks[i]) * 1000, (i + 1) * blockMs, 0.3)
          << "block " << i;
    rig.card.FlushOutput();
    for (int i = 0; i < 4; ++i) {
      const uint8_t* block = rig.memory() + (i % 2 ? kB : kA);
      expected.insert(expected.end(), block, block + kLength);
    }
    std::vector<uint8_t> heard = LeftBytes(rig.audio);
    ASSERT_GE(heard.size(), expected.size());
    heard.resize(expected.size());
    EXPECT_EQ(heard, expected);
  }
  sbtest::Wav wav = sbtest::ReadWav(path);
  EXPECT_EQ(wav.rate, 22222u);
  EXPECT_EQ(wav.channels, 1);
  ASSERT_GE(wav.data.size(), expected.size());
  wav.data.resize(expected.size());
  EXPECT_EQ(wav.data, expected) << "no byte held between blocks";
  std::remove(path.c_str());
}

TEST(SbCardPlayback, StereoKeepsItsSidesWhenTheControllerIsReprogrammedLate) {
  constexpr uint32_t kA = 0x30000, kLength = 400;
  Rig rig(SbModel::kSb16);
  for (uint8_t reg : {0x30, 0x31, 0x32, 0x33}) rig.Mixer(reg, 0xF8);
  for (uint32_t i = 0; i < kLength; ++i)
    rig.memory()[kA + i] = static_cast<uint8_t>(i % 2 ? 0xF0 : 0x10 + i / 8);
  ASSERT_TRUE(rig.Reset());
  auto blockEnd = [&] {
    rig.In(0x0E);
    rig.now += Ms(0.2);  // a slow handler: several slots pass with the channel at its end
    rig.ProgramDma(kA, kLength);
    rig.Dsp({0x40, 211, 0x45});
  };
  rig.ProgramDma(kA, kLength);
  rig.Dsp({0x40, 211, 0xC6, 0x20, 0x8F, 0x01});
  rig.RunUntil(Ms(5 * 200 * 0.045), blockEnd);
  EXPECT_GE(rig.irqs.size(), 4u);
  rig.card.FlushOutput();
  ASSERT_GE(rig.audio.frames.size(), 800u);
  for (size_t f = 0; f < rig.audio.frames.size() / 2; ++f)
    ASSERT_EQ(rig.audio.frames[2 * f + 1], (0xF0 - 128) * 256) << "frame " << f;
}

TEST(SbCardPlayback, RawRecordingHoldsExactlyTheBytesInMemory) {
  const std::string path = TempPath("sb_raw");
  std::vector<uint8_t> bytes(3000);
  {
    Rig rig(SbModel::kSb2, path);
    ASSERT_TRUE(rig.Reset());
    rig.ProgramDma(0x40100, 3000);
    Fill(rig.memory() + 0x40100, 3000, 7);
    std::copy(rig.memory() + 0x40100, rig.memory() + 0x40100 + 3000, bytes.begin());
    rig.Dsp({0x40, 156, 0xD1, 0x14, 0xB7, 0x0B});
    rig.RunUntil(Ms(400));
    EXPECT_EQ(rig.irqs.size(), 1u);
  }
  sbtest::Wav wav = sbtest::ReadWav(path);
  EXPECT_EQ(wav.bits, 8);
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.rate, 10000u);
  EXPECT_EQ(wav.data, bytes);
  std::remove(path.c_str());
}

TEST(SbCardPlayback, RawRecordingStartsAfreshWhenTheFormatChanges) {
  const std::string path = TempPath("sb_formats");
  {
    Rig rig(SbModel::kSbPro, path);
    std::fill(rig.memory() + 0x1000, rig.memory() + 0x1000 + 100, 0x80);
    Fill(rig.memory() + 0x2000, 200, 9);
    ASSERT_TRUE(rig.Reset());
    rig.ProgramDma(0x1000, 100);
    rig.Dsp({0x40, 211, 0x14, 99, 0});  // mono, as a detection block
    rig.RunUntil(Ms(10));
    rig.In(0x0E);
    rig.Mixer(0x0E, 0x02);
    rig.ProgramDma(0x2000, 200);
    rig.Dsp({0x40, 234, 0x48, 199, 0, 0x91});  // stereo music
    rig.RunUntil(Ms(20));
    EXPECT_EQ(rig.irqs.size(), 2u);
  }
  sbtest::Wav wav = sbtest::ReadWav(path);
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.rate, 22727u);
  std::vector<uint8_t> music(200);
  Fill(music.data(), 200, 9);
  EXPECT_EQ(wav.data, music);
  std::remove(path.c_str());
}

TEST(SbCardPlayback, UnwritableRecordingLeavesTheCardPlaying) {
  Rig rig(SbModel::kSb16, "/nonexistent-folder/x/sb.wav");
  ASSERT_TRUE(rig.Reset());
  rig.ProgramDma(0x1000, 100);
  rig.Dsp({0x40, 156, 0x14, 99, 0});
  rig.RunUntil(Ms(20));
  EXPECT_EQ(rig.irqs.size(), 1u);
}

TEST(SbCardPlayback, ByteTheControllerCannotGiveHoldsTheLastValue) {
  Rig rig(SbModel::kSb16);
  for (uint8_t reg : {0x30, 0x31, 0x32, 0x33}) rig.Mixer(reg, 0xF8);
  Fill(rig.memory() + 0x5000, 100, 3);
  ASSERT_TRUE(rig.Reset());
  rig.ProgramDma(0x5000, 100);  // the DSP asks for 200
  rig.Dsp({0x40, 156, 0x14, 199, 0});
  rig.RunUntil(Ms(25));
  EXPECT_EQ(rig.irqs.size(), 1u) << "the DSP's block runs on its own clock";
  rig.card.FlushOutput();
  std::vector<uint8_t> heard = LeftBytes(rig.audio);
  ASSERT_GE(heard.size(), 200u);
  for (size_t i = 100; i < 200; ++i) ASSERT_EQ(heard[i], rig.memory()[0x5000 + 99]) << i;
}

TEST(SbCardPlayback, ControllerChangesTakeEffectFromTheirMoment) {
  Rig rig(SbModel::kSb2);
  rig.Mixer(0x22, 0xFF);
  Fill(rig.memory() + 0x3000, 1000, 5);
  ASSERT_TRUE(rig.Reset());
  rig.ProgramDma(0x3000, 1000);
  rig.Dsp({0xD1, 0x40, 156, 0x14, 0xE7, 0x03});  // 1000 bytes, 100 us each
  rig.now = Ms(50);            // the machine skipped ahead without advancing the card
  rig.dma.Write8(0x0A, 0x05);  // and masks the channel half way through the block
  rig.RunUntil(Ms(110));
  rig.card.FlushOutput();
  std::vector<uint8_t> heard = LeftBytes(rig.audio);
  ASSERT_GE(heard.size(), 1000u);
  for (size_t i = 0; i < 1000; ++i)
    ASSERT_EQ(heard[i], rig.memory()[0x3000 + std::min<size_t>(i, 499)]) << i;
}

struct StereoCase {
  SbModel model;
  uint8_t tc;
  std::vector<uint8_t> start;  // DSP bytes after the time constant
  double frameRate;
  double blockMs;  // 400 bytes
};

TEST(SbCardPlayback, StereoFramesOfEachModel) {
  const StereoCase cases[] = {
      // The Pro: mixer 0Eh bit 1, left and right bytes at the byte rate.
      {SbModel::kSbPro, 234, {0x48, 0x8F, 0x01, 0x91}, 1e6 / 22 / 2, 400 * 0.022},
      // The 16: C6h mode 20h, one frame of two bytes per time-constant period.
      {SbModel::kSb16, 211, {0xC6, 0x20, 0x8F, 0x01}, 1e6 / 45, 200 * 0.045},
  };
  for (const StereoCase& c : cases) {
    SCOPED_TRACE(int(c.model));
    Rig rig(c.model);
    for (uint8_t reg : {0x22, 0x30, 0x31, 0x32, 0x33}) rig.Mixer(reg, reg == 0x22 ? 0xFF : 0xF8);
    rig.Mixer(0x0E, 0x02);
    uint8_t* buffer = rig.memory() + 0x6000;
    for (int i = 0; i < 400; ++i)
      buffer[i] = static_cast<uint8_t>(i % 2 ? 0x20 + i / 2 : 0xE0 - i / 2);
    ASSERT_TRUE(rig.Reset());
    rig.Dsp({0xD1, 0x40, c.tc});
    rig.ProgramDma(0x6000, 400);
    for (uint8_t b : c.start) rig.Dsp({b});
    EXPECT_TRUE(rig.card.stereo());
    EXPECT_NEAR(rig.card.frameRate(), c.frameRate, 0.01);
    rig.RunUntil(Ms(c.blockMs + 0.05));
    ASSERT_EQ(rig.irqs.size(), 1u);
    EXPECT_NEAR(platform::SecondsFromTicks(rig.irqTicks[0]) * 1000, c.blockMs, 0.05);
    rig.card.FlushOutput();
    ASSERT_GE(rig.audio.frames.size(), 400u);
    for (int f = 0; f < 200; ++f) {
      ASSERT_EQ(rig.audio.frames[2 * f], (buffer[2 * f] - 128) * 256) << f;
      ASSERT_EQ(rig.audio.frames[2 * f + 1], (buffer[2 * f + 1] - 128) * 256) << f;
    }
    EXPECT_NEAR(rig.audio.rates.front(), c.frameRate, 0.01);
  }
}

TEST(SbCardPlayback, SpeakerOffSilencesTheOlderCards) {
  struct Case {
    SbModel model;
    bool audibleWithSpeakerOff;
  };
  for (Case c :
       {Case{SbModel::kSb2, false}, Case{SbModel::kSbPro, false}, Case{SbModel::kSb16, true}}) {
    Rig rig(c.model);
    std::fill(rig.memory() + 0x7000, rig.memory() + 0x7000 + 50, 0xF0);
    ASSERT_TRUE(rig.Reset());
    rig.ProgramDma(0x7000, 50);
    rig.Dsp({0xD3, 0x40, 156, 0x14, 49, 0});
    rig.RunUntil(Ms(5));
    rig.card.FlushOutput();
    ASSERT_GE(rig.audio.frames.size(), 100u);
    EXPECT_EQ(rig.audio.frames[60] != 0, c.audibleWithSpeakerOff) << int(c.model);
  }
}

TEST(SbCardPlayback, MixerVolumesScaleTheOutput) {
  struct Case {
    SbModel model;
    std::vector<std::pair<uint8_t, uint8_t>> regs;
    int left, right;  // a byte of C0h: 16384 at 0 dB
  };
  const Case cases[] = {
      {SbModel::kSb2, {}, 16384, 16384},
      {SbModel::kSbPro, {{0x22, 0xFF}}, 16384, 16384},
      {SbModel::kSbPro, {{0x22, 0xFB}}, 16384, 2596},  // right: 4 steps of 4 dB down
      {SbModel::kSbPro, {{0x22, 0x0F}}, 0, 16384},
      {SbModel::kSb16, {{0x30, 0xF8}, {0x31, 0xF8}, {0x32, 0xF8}, {0x33, 0xF8}}, 16384, 16384},
      {SbModel::kSb16, {{0x30, 0xF8}, {0x31, 0xE8}, {0x32, 0xF0}, {0x33, 0xF8}}, 13014, 10337},
      {SbModel::kSb16, {}, 652, 652},  // -14 dB on master and on voice out of reset
  };
  for (const Case& c : cases) {
    Rig rig(c.model);
    for (auto [reg, value] : c.regs) rig.Mixer(reg, value);
    std::fill(rig.memory() + 0x8000, rig.memory() + 0x8000 + 50, 0xC0);
    ASSERT_TRUE(rig.Reset());
    rig.ProgramDma(0x8000, 50);
    rig.Dsp({0xD1, 0x40, 156, 0x14, 49, 0});
    rig.RunUntil(Ms(5));
    rig.card.FlushOutput();
    ASSERT_GE(rig.audio.frames.size(), 100u);
    EXPECT_NEAR(rig.audio.frames[40], c.left, 2) << int(c.model);
    EXPECT_NEAR(rig.audio.frames[41], c.right, 2) << int(c.model);
  }
}

TEST(SbCardPlayback, OutputIsContinuousInMachineTime) {
  Rig rig(SbModel::kSb16);
  ASSERT_TRUE(rig.Reset());
  rig.Dsp({0x40, 156});
  rig.RunUntil(Ms(1000));
  rig.card.FlushOutput();
  EXPECT_NEAR(rig.audio.frames.size() / 2.0, 10000, 2) << "idle time is pushed as held frames";
}

TEST(SbCardPlayback, HaltAndResetStopTheTransfer) {
  Rig rig(SbModel::kSb16);
  ASSERT_TRUE(rig.Reset());
  rig.ProgramDma(0x9000, 1000, true);
  rig.Dsp({0x40, 156, 0xC6, 0x00, 99, 0});
  rig.RunUntil(Ms(5));
  rig.Dsp({0xD0});
  rig.RunUntil(Ms(100));
  EXPECT_TRUE(rig.irqs.empty()) << "halted half way through the first block";
  rig.Dsp({0x45});
  rig.RunUntil(Ms(106));
  EXPECT_EQ(rig.irqs.size(), 1u);
  ASSERT_TRUE(rig.Reset());
  rig.RunUntil(Ms(300));
  EXPECT_EQ(rig.irqs.size(), 1u);
  EXPECT_FALSE(rig.card.playing());
}

}  // namespace

// The DSP's ports as a driver meets them: the reset handshake, the version of each model, the
// command parser, the mixer chip's registers, and a card that is not there.
#include <gtest/gtest.h>

#include <vector>

#include "sb_test_rig.h"

namespace {

using platform::SbModel;
using sbtest::Rig;

struct ModelVersion {
  SbModel model;
  uint8_t major, minor;
};
const ModelVersion kModels[] = {
    {SbModel::kSb2, 2, 1}, {SbModel::kSbPro, 3, 2}, {SbModel::kSb16, 4, 5}};

TEST(SbDsp, ResetHandshakeAndVersionOfEachModel) {
  for (const ModelVersion& m : kModels) {
    SCOPED_TRACE(int(m.major));
    Rig rig(m.model);
    rig.Out(0x06, 1);
    EXPECT_EQ(rig.In(0x0C) & 0x80, 0x80) << "no command is taken during the reset";
    rig.Out(0x06, 0);
    EXPECT_NE(rig.In(0x0A), 0xAA) << "the answer is not there at once";
    int polls = 0;
    while (!(rig.In(0x0E) & 0x80) && polls < 100) ++polls;
    EXPECT_LT(polls, 5);
    EXPECT_EQ(rig.In(0x0A), 0xAA);
    EXPECT_EQ(rig.In(0x0E) & 0x80, 0) << "AAh was the only byte";
    EXPECT_EQ(rig.In(0x0C) & 0x80, 0);
    rig.Dsp({0xE1});
    EXPECT_EQ(rig.In(0x0E) & 0x80, 0x80);
    EXPECT_EQ(rig.In(0x0A), m.major);
    EXPECT_EQ(rig.In(0x0A), m.minor);
    EXPECT_EQ(rig.In(0x0E) & 0x80, 0);
    EXPECT_EQ(rig.In(0x0A), m.minor) << "an empty data port repeats its last byte";
  }
}

TEST(SbDsp, ResetAnswersAfterAShortTimeWithoutPolling) {
  Rig rig(SbModel::kSb16);
  rig.Out(0x06, 1);
  rig.Out(0x06, 0);
  rig.RunUntil(sbtest::Ms(0.1));
  EXPECT_EQ(rig.In(0x0A), 0xAA);
}

TEST(SbDsp, ALoneZeroOnTheResetPortIsNoReset) {
  Rig rig(SbModel::kSb16);
  rig.Out(0x06, 0);
  rig.RunUntil(sbtest::Ms(1));
  EXPECT_EQ(rig.In(0x0E) & 0x80, 0);
  EXPECT_NE(rig.In(0x0A), 0xAA);
}

TEST(SbDsp, OtherCommandsSwallowTheirParameterBytes) {
  // Each sequence ends with bytes that would be E1h if the parser lost its place.
  const std::vector<std::vector<uint8_t>> sequences = {
      {0x10, 0xE1}, {0x24, 0xE1, 0xE1}, {0xB6, 0xE1, 0xE1, 0xE1}, {0xC6, 0xE1, 0xE1, 0xE1},
      {0xE0, 0xE1}, {0x38, 0xE1},       {0x80, 0xE1, 0xE1},       {0x41, 0xE1, 0xE1}};
  for (const ModelVersion& m : kModels) {
    for (const auto& seq : sequences) {
      Rig rig(m.model);
      ASSERT_TRUE(rig.Reset());
      for (uint8_t b : seq) rig.Dsp({b});
      EXPECT_EQ(rig.In(0x0E) & 0x80, 0) << "command " << std::hex << int(seq[0]);
      rig.Dsp({0xE1});
      EXPECT_EQ(rig.In(0x0A), m.major) << "command " << std::hex << int(seq[0]);
    }
  }
}

TEST(SbDsp, TimeConstantAndSpeaker) {
  Rig rig(SbModel::kSbPro);
  ASSERT_TRUE(rig.Reset());
  EXPECT_FALSE(rig.card.speakerOn());
  rig.Dsp({0x40, 211, 0xD1});
  EXPECT_EQ(rig.card.timeConstant(), 211);
  EXPECT_TRUE(rig.card.speakerOn());
  EXPECT_NEAR(rig.card.frameRate(), 22222.2, 0.1);
  rig.Dsp({0xD3});
  EXPECT_FALSE(rig.card.speakerOn());
}

TEST(SbMixerChipPorts, RegistersReadBackAsWritten) {
  const uint8_t regs[] = {0x02, 0x0E, 0x22, 0x30, 0x31, 0x32, 0x33, 0x44, 0x45, 0x46, 0x47};
  for (SbModel model : {SbModel::kSbPro, SbModel::kSb16}) {
    Rig rig(model);
    for (uint8_t reg : regs) {
      const uint8_t value = static_cast<uint8_t>(0xA5 ^ reg);
      rig.Mixer(reg, value);
      rig.Out(0x04, reg);
      EXPECT_EQ(rig.In(0x05), value) << "model " << int(model) << " register " << int(reg);
    }
    rig.Mixer(0x22, 0xF3);
    rig.Mixer(0x00, 0);  // reset
    rig.Out(0x04, 0x22);
    EXPECT_NE(rig.In(0x05), 0xF3) << "model " << int(model);
  }
}

TEST(SbMixerChipPorts, PlainCardHasNoMixer) {
  Rig rig(SbModel::kSb2);
  rig.Mixer(0x22, 0xF3);
  rig.Out(0x04, 0x22);
  EXPECT_EQ(rig.In(0x05), 0xFF);
}

TEST(SbAbsent, EveryPortReadsFF) {
  Rig rig(SbModel::kNone);
  rig.Out(0x06, 1);
  rig.Out(0x06, 0);
  rig.Dsp({0xE1});
  rig.Mixer(0x22, 0xF3);
  for (uint16_t offset = 0; offset < 16; ++offset) EXPECT_EQ(rig.In(offset), 0xFF) << offset;
  EXPECT_EQ(rig.card.NextEventTick(), platform::kNever);
}

}  // namespace

// The player against each emulated card: detection and its report, the DSP and 8237 bytes of a
// block for each model, the mixer-chip settings of a load, and a card that is not there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "mod_fixture.h"
#include "platform/devices/sound_blaster.h"
#include "platform/pc.h"
#include "port_log.h"
#include "sbplayer/sb_dsp.h"
#include "sbplayer/sb_mixer.h"
#include "sbplayer/sb_player.h"
#include "sbplayer/sb_sequencer.h"
#include "sbplayer/sb_state.h"
#include "sbplayer/sb_transfer.h"

using namespace sbplayer;

namespace {

using platform::SbModel;

constexpr uint16_t kMarkPort = 0x80;  // a port nothing answers: marks a place in the port log

using Write = sbtest::PortWrite;

// The byte writes of a port log, split at the marks the test wrote.
std::vector<std::vector<Write>> WritesByMark(const std::string& path) {
  std::vector<std::vector<Write>> parts(1);
  for (const Write& write : sbtest::PortWrites(path)) {
    if (write.port == kMarkPort)
      parts.emplace_back();
    else
      parts.back().push_back(write);
  }
  return parts;
}

std::vector<uint8_t> ToPort(const std::vector<Write>& writes, uint16_t port) {
  std::vector<uint8_t> bytes;
  for (const Write& w : writes)
    if (w.port == port) bytes.push_back(w.value);
  return bytes;
}

std::string LogPath() {
  return (std::filesystem::temp_directory_path() /
          ("qbx_sb_io_" + std::to_string(::getpid()) + ".log"))
      .string();
}

struct Model {
  SbModel model;
  const char* name;
  bool mixer, pro, sb16;
  const char* version;
  const char* kindLine;
};
const Model kModels[] = {
    {SbModel::kSb2, "sb2", false, false, false, "2.01",
     "De gevonden kaart is een Soundblaster of compatibel"},
    {SbModel::kSbPro, "sbpro", true, true, false, "3.02",
     "De gevonden kaart is een Soundblaster Pro of compatibel"},
    {SbModel::kSb16, "sb16", true, false, true, "4.05",
     "De gevonden kaart is een Soundblaster 16 ASP of compatibel"},
};

// One model per test case: the player's state lives for the whole process, as on the PC.
class SbEachModel : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Models, SbEachModel, ::testing::Values(0, 1, 2),
                         [](const auto& param) { return std::string(kModels[param.param].name); });

TEST_P(SbEachModel, DetectionAndReport) {
  {
    const Model& m = kModels[GetParam()];
    sbtest::MachineRig rig(m.model);
    SbStartUp();
    ASSERT_TRUE(SbDetect());
    EXPECT_EQ(Sb.BasePort, 0x220);
    EXPECT_EQ(Sb.IrqLine, 5);
    EXPECT_EQ(Sb.MixerChip, m.mixer);
    EXPECT_EQ(Sb.StereoOutput, m.mixer);
    EXPECT_EQ(Sb.SbProMode, m.pro);
    EXPECT_EQ(Sb.Sb16Mode, m.sb16);
    EXPECT_EQ(Sb.DspVersionText, m.version);
    EXPECT_EQ(Sb.MixRate, 22222);
    EXPECT_EQ(Sb.TimeConstant, 211);
    EXPECT_EQ(Sb.BlockLength, 66 * 44);
    SbReportCard();
    const std::string& text = rig.machine->consoleTranscript();
    EXPECT_NE(text.find("Soundkaart op base 220h met IRQ 5 h gevonden."), std::string::npos);
    EXPECT_NE(text.find(m.kindLine), std::string::npos);
    EXPECT_EQ(text.find("Mixer - Chip gevonden") != std::string::npos, m.mixer);
    EXPECT_NE(text.find(std::string("Het versienummer luidt ") + m.version), std::string::npos);
  }
}

TEST(SbCard, FindsTheCardsPortAndLine) {
  sbtest::MachineRig rig(SbModel::kSb16, "", 7, 0x240);
  SbStartUp();
  ASSERT_TRUE(SbDetect());
  EXPECT_EQ(Sb.BasePort, 0x240);
  EXPECT_EQ(Sb.IrqLine, 7);
  // Lines 2, 3 and 5 each wait 150 ms, line 7 answers, and the probe after the warm-up tries
  // nothing: well under a second of machine time.
  const double seconds = platform::SecondsFromTicks(rig.machine->Now());
  EXPECT_GT(seconds, 0.6);
  EXPECT_LT(seconds, 0.9);
  EXPECT_EQ(pc::GetVector(7 + 8), &BlockEndInterrupt);
  EXPECT_EQ(pc::PortRead8(0x21) & 0x80, 0) << "the card's line is enabled";
  SbReportCard();
  EXPECT_NE(rig.machine->consoleTranscript().find("Soundkaart op base 240h met IRQ 7 h gevonden."),
            std::string::npos);
  ReleaseIrq();
  EXPECT_NE(pc::GetVector(7 + 8), &BlockEndInterrupt);
  EXPECT_EQ(pc::PortRead8(0x21) & 0x80, 0x80);
}

TEST(SbCard, NoCardIsFoundQuicklyAndNothingIsInstalled) {
  sbtest::MachineRig rig(SbModel::kNone);
  SbStartUp();
  const pc::InterruptHandler before = pc::GetVector(5 + 8);
  EXPECT_FALSE(SbDetect());
  EXPECT_EQ(Sb.BasePort, 0x280);
  EXPECT_EQ(pc::GetVector(5 + 8), before);
  SbReportCard();
  EXPECT_NE(rig.machine->consoleTranscript().find("Geen Soundblaster-compatibele kaart gevonden !"),
            std::string::npos);
  // What the program does next on the way to no sound must end, and soon.
  SbResetDsp();
  SbSetRowLength(66);
  SbSetMixRate(22);
  ReleaseIrq();
  EXPECT_LT(platform::SecondsFromTicks(rig.machine->Now()), 0.2);
}

struct BlockCase {
  SbModel model;
  const char* name;
  bool stereo;
  std::vector<uint8_t> first, same, other;
};
const std::vector<BlockCase> kBlockCases = {
    {SbModel::kSb2,
     "sb2",
     false,
     {0x40, 0xD3, 0x14, 0xD3, 0x0A},
     {0x40, 0xD3, 0x14, 0xD3, 0x0A},
     {0x40, 0xD3, 0x14, 0x53, 0x05}},
    {SbModel::kSbPro,
     "sbpro stereo",
     true,
     {0x40, 0xD3, 0x40, 0xEA, 0x48, 0xA7, 0x15, 0x91},
     {0x40, 0xD3, 0x40, 0xEA, 0x48, 0xA7, 0x15, 0x91},
     {0x40, 0xD3, 0x40, 0xEA, 0x48, 0xA7, 0x0A, 0x91}},
    {SbModel::kSb16,
     "sb16 mono",
     false,
     {0x40, 0xD3, 0xC6, 0x00, 0xD3, 0x0A},
     {0x40, 0xD3, 0x45},
     {0x40, 0xD3, 0xC6, 0x00, 0x53, 0x05}},
    {SbModel::kSb16,
     "sb16 stereo",
     true,
     {0x40, 0xD3, 0xC6, 0x20, 0xA7, 0x15},
     {0x40, 0xD3, 0x45},
     {0x40, 0xD3, 0xC6, 0x20, 0xA7, 0x0A}},
};

class SbBlockBytes : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Models, SbBlockBytes, ::testing::Values(0, 1, 2, 3),
                         [](const auto& param) {
                           std::string name = kBlockCases[static_cast<size_t>(param.param)].name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

TEST_P(SbBlockBytes, DspAndDmaBytesOfABlock) {
  {
    const BlockCase& c = kBlockCases[GetParam()];
    const std::string log = LogPath();
    {
      sbtest::MachineRig rig(c.model, "", 5, 0x220, log);
      SbStartUp();
      ASSERT_TRUE(SbDetect());
      Sb.StereoOutput = c.stereo;
      Sb.StopRestart = true;
      pc::PortWrite8(kMarkPort, 1);
      StartBlock(2772, 2772, 0x23458);
      pc::DelayMs(300);
      pc::PortWrite8(kMarkPort, 2);
      StartBlock(2772, 2772, 0x23458);
      pc::DelayMs(300);
      pc::PortWrite8(kMarkPort, 3);
      StartBlock(1364, 1364, 0x23458);
      pc::PortWrite8(kMarkPort, 4);
    }
    const auto parts = WritesByMark(log);
    std::remove(log.c_str());
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(ToPort(parts[1], 0x22C), c.first);
    EXPECT_EQ(ToPort(parts[2], 0x22C), c.same);
    EXPECT_EQ(ToPort(parts[3], 0x22C), c.other);
    // Channel 1: masked, flip-flop, single-cycle read mode, address 3458h, count, page 2, unmasked.
    const uint16_t count = c.stereo ? 2 * 2772 - 1 : 2772 - 1;
    std::vector<Write> dma;
    for (const Write& w : parts[1])
      if (w.port < 0x10 || w.port == 0x83) dma.push_back(w);
    const std::vector<std::pair<uint16_t, uint8_t>> expected = {
        {0x0A, 0x05},
        {0x0C, 0x00},
        {0x0B, 0x49},
        {0x02, 0x58},
        {0x02, 0x34},
        {0x03, static_cast<uint8_t>(count)},
        {0x03, static_cast<uint8_t>(count >> 8)},
        {0x83, 0x02},
        {0x0A, 0x01}};
    ASSERT_EQ(dma.size(), expected.size());
    for (size_t i = 0; i < dma.size(); ++i) {
      EXPECT_EQ(dma[i].port, expected[i].first) << i;
      EXPECT_EQ(dma[i].value, expected[i].second) << i;
    }
  }
}

TEST_P(SbEachModel, LoadSetsTheMixerChip) {
  {
    const Model& m = kModels[GetParam()];
    sbtest::MachineRig rig(m.model);
    testkit::ModSong mod;
    mod.samples = {{100, 0, 64, 0, 0}};
    rig.drive.Write("SONG.MOD", mod.Bytes());
    SbStartUp();
    ASSERT_TRUE(SbDetect());
    ASSERT_EQ(SbLoadModule("SONG.MOD", 22), 0);
    EXPECT_EQ(Sb.MasterVolume.load(), 63);
    EXPECT_EQ(Sb.BlockLength, 2772);
    EXPECT_EQ(Sb.Row, 1);
    EXPECT_EQ(Sb.SongPosition, 1);
    if (m.model == SbModel::kSb16) {
      EXPECT_EQ(MixerRead(0x30), 0xE8);
      EXPECT_EQ(MixerRead(0x31), 0xE8);
      EXPECT_EQ(MixerRead(0x32), 0xC0);
      EXPECT_EQ(MixerRead(0x33), 0xC0);
      EXPECT_EQ(MixerRead(0x44), 0xA0);
      EXPECT_EQ(MixerRead(0x47), 0xC0);
    } else if (m.model == SbModel::kSbPro) {
      EXPECT_EQ(MixerRead(0x22), 0xEE);
      EXPECT_EQ(MixerRead(0x02), 0xEC);
      EXPECT_EQ(MixerRead(0x0E) & 0x22, 0x22) << "stereo output and the tone bit";
    }
    auto* card = rig.machine->FindDevice<platform::SoundBlaster>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->speakerOn());
    EXPECT_EQ(card->timeConstant(), 211);
  }
}

TEST(SbCard, MixRateCodes) {
  sbtest::MachineRig rig(SbModel::kSb16);
  SbStartUp();
  ASSERT_TRUE(SbDetect());
  SbSetRowLength(66);
  const struct {
    uint8_t code;
    uint16_t rate;
    uint8_t tc;
    uint16_t offset, unit;
  } rows[] = {{8, 8000, 131, 1, 15},    {10, 10000, 156, 5, 19},  {13, 13333, 181, 10, 25},
              {16, 16666, 196, 14, 32}, {22, 22222, 211, 19, 44}, {11, 22222, 211, 19, 44}};
  for (const auto& r : rows) {
    SCOPED_TRACE(int(r.code));
    SbSetMixRate(r.code);
    EXPECT_EQ(Sb.MixRate, r.rate);
    EXPECT_EQ(Sb.TimeConstant, r.tc);
    EXPECT_EQ(Sb.RateOffset, r.offset);
    EXPECT_EQ(Sb.TempoUnit, r.unit);
    EXPECT_EQ(Sb.BlockLength, 66 * r.unit);
    EXPECT_EQ(rig.machine->FindDevice<platform::SoundBlaster>()->timeConstant(), r.tc);
  }
  SbSetRowLength(200);
  SbSetMixRate(22);
  EXPECT_EQ(Sb.BlockLength, 4000) << "never more than the buffers hold";
}

}  // namespace

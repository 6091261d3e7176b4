// Reading MOD files into the module store: the layouts, the odd files, and giving memory back.
#include <gtest/gtest.h>

#include "mod_fixture.h"
#include "sbplayer/sb_module.h"
#include "sbplayer/sb_player.h"
#include "sbplayer/sb_sequencer.h"
#include "sbplayer/sb_state.h"

using namespace sbplayer;

namespace {

using testkit::ModSong;
using testkit::SampleByte;

bool Load(sbtest::MachineRig& rig, const ModSong& mod) {
  rig.drive.Write("SONG.MOD", mod.Bytes());
  Sb.ModuleFileName = "SONG.MOD";
  return ReadModuleFile();
}

ModSong TwoSampleSong(const std::string& tag, int channels) {
  ModSong mod;
  mod.tag = tag;
  mod.channels = channels;
  mod.samples = {{0x12, 0, 40, 0x03, 0x05}, {50, 0, 64, 0, 0}};
  mod.patternCount = 2;
  mod.order = {1, 0, 1};
  mod.length = 3;
  mod.Cell(0, 0, 0, 1, 428);
  mod.Cell(1, 63, channels - 1, 2, 214, 0xC, 0x20);
  return mod;
}

struct Variant {
  const char* name;
  const char* tag;  // empty: the 15-sample layout
  int channels;
  uint16_t outputShift;
};

TEST(ModuleLoader, ReadsEachLayoutIntoTheStore) {
  const Variant variants[] = {{"M.K.", "M.K.", 4, 2},
                              {"FLT4", "FLT4", 4, 2},
                              {"8CHN", "8CHN", 8, 3},
                              {"15 samples", "", 4, 2}};
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    sbtest::MachineRig rig;
    ModSong mod = TwoSampleSong(v.tag, v.channels);
    ASSERT_TRUE(Load(rig, mod));
    EXPECT_EQ(Sb.ChannelCount, v.channels);
    EXPECT_EQ(Sb.OutputShift, v.outputShift);
    EXPECT_EQ(Sb.PatternCount, 2);
    EXPECT_EQ(Sb.SongLength, 3);
    EXPECT_EQ(Sb.OrderList[1], 1);
    EXPECT_EQ(Sb.OrderList[3], 1);
    // 0012h words are 36 bytes, the loop fields are doubled as well.
    EXPECT_EQ(Sb.SampleTable[1].length, 36);
    EXPECT_EQ(Sb.SampleTable[1].loopStart, 6);
    EXPECT_EQ(Sb.SampleTable[1].loopLength, 10);
    EXPECT_EQ(Sb.SampleTable[1].volume, 40);
    ASSERT_NE(Sb.SampleTable[2].data, nullptr);
    EXPECT_EQ(Sb.SampleTable[1].data[35], SampleByte(1, 35));
    EXPECT_EQ(Sb.SampleTable[2].data[0], SampleByte(2, 0));
    EXPECT_EQ(Sb.SampleTable[2].data[99], SampleByte(2, 99));
    // Each row lands in a 32-byte slot; channels past the song's stay zero.
    EXPECT_EQ(Sb.PatternStore[0][1], 428 & 0xFF);
    const uint8_t* last = Sb.PatternStore[1] + 32 * 63 + 4 * (v.channels - 1);
    EXPECT_EQ(last[2], 0x2C);
    EXPECT_EQ(last[3], 0x20);
    if (v.channels == 4) {
      EXPECT_EQ(Sb.PatternStore[1][32 * 63 + 16], 0);
    }
    EXPECT_EQ(Sb.SongPosition, 0);
    EXPECT_EQ(Sb.Row, 0);
  }
}

TEST(ModuleLoader, AnUnknownTagIsReadAsTheOldLayout) {
  sbtest::MachineRig rig;
  ModSong mod = TwoSampleSong("M!K!", 4);
  ASSERT_TRUE(Load(rig, mod));
  // 15 headers are read from a 31-header file: the order list is taken from offset 472, inside
  // the sample headers, and samples 16-31 are empty.
  EXPECT_EQ(Sb.ChannelCount, 4);
  EXPECT_EQ(Sb.SampleTable[16].length, 0);
  EXPECT_EQ(Sb.SampleTable[16].data, nullptr);
  EXPECT_EQ(Sb.SongLength, 0);
}

TEST(ModuleLoader, FifteenSampleSongKeepsTheLastSongsVolumesAbove15) {
  sbtest::MachineRig rig;
  ModSong first = TwoSampleSong("M.K.", 4);
  first.samples.resize(20, {4, 0, 64, 0, 0});
  first.samples[17].volume = 33;  // sample 18
  ASSERT_TRUE(Load(rig, first));
  SbFreeModule();
  ModSong old = TwoSampleSong("", 4);
  ASSERT_TRUE(Load(rig, old));
  EXPECT_EQ(Sb.SampleTable[18].length, 0);
  EXPECT_EQ(Sb.SampleTable[18].volume, 33);
}

TEST(ModuleLoader, BytesAfterTheSamplesShiftWhereSamplesAreRead) {
  sbtest::MachineRig rig;
  ModSong mod = TwoSampleSong("M.K.", 4);
  mod.trailer.assign(1024, 0xEE);
  ASSERT_TRUE(Load(rig, mod));
  // The samples are taken as the file's last bytes, and a third whole pattern now fits.
  EXPECT_EQ(Sb.PatternCount, 3);
  EXPECT_EQ(Sb.SampleTable[1].data[0], 0xEE);
  EXPECT_EQ(Sb.SampleTable[2].data[99], 0xEE);
  EXPECT_EQ(Sb.PatternStore[2][0], SampleByte(1, 0)) << "the real samples are read as a pattern";
}

TEST(ModuleLoader, EmptyAndHalvedLengthWords) {
  sbtest::MachineRig rig;
  ModSong mod = TwoSampleSong("M.K.", 4);
  // 0 words: no block, nothing read; 8000h words lose their top bit when doubled.
  mod.samples = {{0, 0, 64, 0, 0}, {0, 0, 64, 0, 0}, {8, 0, 64, 0, 0}};
  std::vector<uint8_t> bytes = mod.Bytes();
  bytes[20 + 30 + 22] = 0x80;  // sample 2 says 8000h words, with no bytes behind it
  rig.drive.Write("SONG.MOD", bytes);
  Sb.ModuleFileName = "SONG.MOD";
  ASSERT_TRUE(ReadModuleFile());
  EXPECT_EQ(Sb.SampleTable[1].length, 0);
  EXPECT_EQ(Sb.SampleTable[1].data, nullptr);
  EXPECT_EQ(Sb.SampleTable[2].length, 0);
  EXPECT_EQ(Sb.SampleTable[2].data, nullptr);
  EXPECT_EQ(Sb.SampleTable[3].length, 16);
  EXPECT_EQ(Sb.SampleTable[3].data[15], SampleByte(3, 15));
  EXPECT_EQ(Sb.PatternCount, 2);
}

TEST(ModuleLoader, MissingFileFailsAndClearsOnlyTheOrderList) {
  sbtest::MachineRig rig;
  Sb.OrderList[1] = 7;
  Sb.SongLength = 9;
  Sb.ModuleFileName = "NOSUCH.MOD";
  EXPECT_FALSE(ReadModuleFile());
  EXPECT_EQ(Sb.OrderList[1], 0);
  EXPECT_EQ(Sb.SongLength, 9);
}

TEST(ModuleLoader, DamagedFilesFailAndHoldNothing) {
  struct Damage {
    const char* name;
    size_t keepBytes;  // the file is cut to this many bytes
  };
  const Damage cases[] = {{"cut inside the sample headers", 300},
                          {"cut inside the order list", 1000},
                          {"samples longer than the file", 1500}};
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.name);
    sbtest::MachineRig rig;
    ModSong mod = TwoSampleSong("M.K.", 4);
    mod.samples[1].lengthWords = 2000;  // 4000 bytes
    std::vector<uint8_t> bytes = mod.Bytes();
    bytes.resize(d.keepBytes);
    rig.drive.Write("CUT.MOD", bytes);
    Sb.ModuleFileName = "CUT.MOD";
    EXPECT_FALSE(ReadModuleFile());
    EXPECT_EQ(Sb.PatternCount, 0);
    for (int s = 1; s <= kMaxSamples; ++s) EXPECT_EQ(Sb.SampleTable[s].data, nullptr);
    SbFreeModule();
    SbFreeModule();
  }
}

TEST(ModuleLoader, AFileWithNoWholePatternLoadsWithNone) {
  sbtest::MachineRig rig;
  ModSong mod = TwoSampleSong("M.K.", 4);
  mod.patternCount = 0;
  mod.patterns.clear();
  ASSERT_TRUE(Load(rig, mod));
  EXPECT_EQ(Sb.PatternCount, 0);
  EXPECT_EQ(Sb.SampleTable[2].data[0], SampleByte(2, 0));
}

TEST(ModuleLoader, SongLengthAbove128CountsAs128) {
  sbtest::MachineRig rig;
  ModSong mod = TwoSampleSong("M.K.", 4);
  mod.length = 200;
  ASSERT_TRUE(Load(rig, mod));
  EXPECT_EQ(Sb.SongLength, 128);
}

TEST(ModuleLoader, FreeingReleasesEveryBlockOnceAndSilencesTheChannels) {
  sbtest::MachineRig rig;
  ASSERT_TRUE(Load(rig, TwoSampleSong("8CHN", 8)));
  Sb.ModuleHeld = true;
  Sb.Channels[1].sampleData = Sb.SampleTable[1].data;
  Sb.Channels[1].mixRoutine = MixRoutine::kLeft;
  SbFreeModule();
  EXPECT_TRUE(Sb.ModuleReleased);
  EXPECT_EQ(Sb.PatternStore[0], nullptr);
  EXPECT_EQ(Sb.SampleTable[2].data, nullptr);
  EXPECT_EQ(Sb.Channels[1].sampleData, nullptr);
  EXPECT_EQ(Sb.Channels[1].mixRoutine, MixRoutine::kSilent);
  SbFreeModule();  // a second release finds nothing to give back
}

}  // namespace

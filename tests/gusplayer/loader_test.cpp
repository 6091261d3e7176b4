// The loader: tags, pans, the DRAM layout, loop clipping, short and damaged files.
#include <gtest/gtest.h>

#include "gus_fixture.h"
#include "gusplayer/gus_loader.h"
#include "gusplayer/gus_sequencer.h"
#include "gusplayer/gus_state.h"
#include "platform/pc.h"

using namespace gusplayer;

namespace gustest {
namespace {

using LoaderTest = GusFixture;

ModSong TwoPatternSong(const std::string& tag, int channels) {
  ModSong song;
  song.tag = tag;
  song.channels = channels;
  song.length = 2;
  song.order[0] = 0;
  song.order[1] = 1;
  song.order[5] = 3;  // past the song length, yet it decides how many patterns are read
  song.Sample(1).lengthWords = 8;
  song.Cell(0, 0, 0, 1, 428);
  song.Cell(3, 63, channels - 1, 1, 214, 0xC, 0x20);
  return song;
}

struct TagCase {
  const char* tag;
  int channels;    // in the file
  uint16_t count;  // as loaded
  uint8_t samples;
  uint16_t master;
  int panRow;
};
void PrintTo(const TagCase& c, std::ostream* out) {
  *out << c.tag;
}

class Tags : public LoaderTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(Tags, ChooseLayoutChannelsMasterVolumeAndPans) {
  const TagCase& c = GetParam();
  Put("SONG.MOD", TwoPatternSong(c.tag, c.channels).Bytes());
  ASSERT_EQ(GusLoadFile("SONG.MOD"), kGusLoaded);
  EXPECT_EQ(Gus.ChannelCount, c.count);
  EXPECT_EQ(Gus.SampleCount, c.samples);
  EXPECT_EQ(Gus.MasterVolume.load(), c.master);
  for (int v = 0; v < 16; ++v)
    EXPECT_EQ(gf1_.Voice(static_cast<uint8_t>(v), gf1::kPan), GusPanTable[c.panRow][v]) << v;
  if (c.samples == 31) {
    EXPECT_EQ(Gus.PatternCount, 4);
    // The last cell of pattern 3 is where the file put it.
    const uint8_t* last = Gus.PatternMemory + 4 * 256 * c.count - 4;
    EXPECT_EQ(last[2], 0x1C);
    EXPECT_EQ(last[3], 0x20);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Known, Tags,
    ::testing::Values(TagCase{"M.K.", 4, 4, 31, 64, 0}, TagCase{"FLT4", 4, 4, 31, 64, 0},
                      TagCase{"6CHN", 6, 6, 31, 48, 1}, TagCase{"8CHN", 8, 8, 31, 32, 2},
                      TagCase{"OCTA", 8, 8, 31, 32, 2}, TagCase{"M!K!", 4, 4, 15, 64, 0},
                      TagCase{"FLT8", 4, 4, 15, 64, 0}, TagCase{"4CHN", 4, 4, 15, 64, 0}),
    [](const auto& param) {
      std::string name;
      for (const char* ch = param.param.tag; *ch; ++ch)
        name += isalnum(static_cast<unsigned char>(*ch)) ? std::string(1, *ch)
                                                         : std::to_string(int{*ch});
      return name;
    });

TEST(PanTable, RowsForFourSixAndEightChannels) {
  const uint8_t four[16] = {6, 8, 8, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
  const uint8_t six[16] = {6, 6, 8, 8, 8, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
  const uint8_t eight[16] = {6, 6, 8, 8, 8, 8, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7};
  EXPECT_TRUE(std::equal(four, four + 16, GusPanTable[0]));
  EXPECT_TRUE(std::equal(six, six + 16, GusPanTable[1]));
  EXPECT_TRUE(std::equal(eight, eight + 16, GusPanTable[2]));
}

TEST_F(LoaderTest, SamplesFollowEachOtherWithTheirLastByteOnceMore) {
  ModSong song;
  song.Sample(1).lengthWords = 100;
  song.Sample(2).lengthWords = 2;  // too short to keep: passed over in the file
  song.Sample(3).lengthWords = 1;
  song.Sample(4).lengthWords = 5;
  song.Sample(1).loopStartWords = 80;
  song.Sample(1).loopLengthWords = 40;
  Put("SONG.MOD", song.Bytes());
  Gus.DramBase = 1000;
  ASSERT_EQ(GusLoadFile("SONG.MOD"), kGusLoaded);
  const auto one = song.SampleBytes(1), four = song.SampleBytes(4);
  EXPECT_EQ(Gus.SampleDramStart[1], 1000u);
  EXPECT_EQ(Gus.SampleLength[1], 200);
  EXPECT_TRUE(std::equal(one.begin(), one.end(), gf1_.dram.begin() + 1000));
  EXPECT_EQ(gf1_.dram[1200], one[199]);
  EXPECT_EQ(Gus.SampleLength[2], 0);
  EXPECT_EQ(Gus.SampleLength[3], 0);
  EXPECT_EQ(Gus.SampleDramStart[4], 1201u);
  EXPECT_TRUE(std::equal(four.begin(), four.end(), gf1_.dram.begin() + 1201));
  EXPECT_EQ(gf1_.dram[1211], four[9]);
  EXPECT_EQ(Gus.DramNextFree, 1212u);
  // Loop 160 bytes on, clipped from 80 to 40 bytes at the sample's end.
  EXPECT_EQ(Gus.SampleLoopStart[1], 160);
  EXPECT_EQ(Gus.SampleLoopLength[1], 40);
  EXPECT_EQ(Gus.SampleVolume[1], 64);
}

TEST_F(LoaderTest, LoopsAreClippedToTheSample) {
  struct {
    uint16_t words, loopStart, loopLength;  // as stored, in words
    uint16_t start, length;                 // as loaded, in bytes
  } cases[] = {
      {100, 10, 20, 20, 40},
      {100, 80, 40, 160, 40},
      {100, 0, 100, 0, 200},
      {100, 100, 4, 0, 0},
      {100, 150, 1, 0, 0},
      {100, 99, 0xFFFF, 198, 2},
      {0x7FFF, 0x7FF0, 0x20, 0xFFE0, 30},
  };
  for (const auto& c : cases) {
    ModSong song;
    song.Sample(1) = {c.words, 0, 64, c.loopStart, c.loopLength, {}};
    Put("SONG.MOD", song.Bytes());
    ASSERT_EQ(GusLoadFile("SONG.MOD"), kGusLoaded);
    EXPECT_EQ(Gus.SampleLoopStart[1], c.start) << c.loopStart << "+" << c.loopLength;
    EXPECT_EQ(Gus.SampleLoopLength[1], c.length) << c.loopStart << "+" << c.loopLength;
    EXPECT_LE(Gus.SampleLoopStart[1] + Gus.SampleLoopLength[1], Gus.SampleLength[1]);
  }
}

TEST_F(LoaderTest, FifteenSampleSongsTakeLoopsAsBytes) {
  ModSong song;
  song.tag = "";
  song.Sample(1) = {50, 3, 40, 10, 30, {}};
  song.Sample(15).lengthWords = 4;
  song.Cell(0, 1, 2, 15, 428, 0xF, 3);
  Put("OLD.MOD", song.Bytes());
  ASSERT_EQ(GusLoadFile("OLD.MOD"), kGusLoaded);
  EXPECT_EQ(Gus.SampleCount, 15);
  EXPECT_EQ(Gus.SampleLoopStart[1], 10);
  EXPECT_EQ(Gus.SampleLoopLength[1], 30);
  EXPECT_EQ(Gus.SampleFinetune[1], 3);
  EXPECT_EQ(Gus.SampleDramStart[15], 101u);
  const uint8_t* cell = Gus.PatternMemory + (1 * 4 + 2) * 4;
  EXPECT_EQ(cell[2], 0xFF);
  EXPECT_EQ(cell[3], 3);
}

TEST_F(LoaderTest, MissingFileFailsWithOneAndStillRewinds) {
  Gus.Row = 5;
  EXPECT_EQ(GusLoadFile("NOSUCH.MOD"), kGusCannotOpen);
  EXPECT_EQ(Gus.GusLoadError, kGusCannotOpen);
  EXPECT_EQ(Gus.Row, 64);
  EXPECT_EQ(Gus.PatternMemory, nullptr);
}

TEST_F(LoaderTest, ShortFileLoadsWithZerosWhereItEnds) {
  // A first song leaves its patterns and samples behind; the short one must not show them.
  ModSong first = TwoPatternSong("M.K.", 4);
  for (int r = 0; r < 64; ++r) first.Cell(0, r, 1, 1, 428, 0xA, 0x0F);
  Put("FIRST.MOD", first.Bytes());
  ASSERT_EQ(GusLoadFile("FIRST.MOD"), kGusLoaded);
  GusReleasePatterns();

  ModSong song = TwoPatternSong("M.K.", 4);
  song.Sample(1).lengthWords = 600;
  auto bytes = song.Bytes();
  bytes.resize(1084 + 1024 + 100);  // pattern 1 and most of the sample are missing
  Put("SHORT.MOD", bytes);
  ASSERT_EQ(GusLoadFile("SHORT.MOD"), kGusLoaded);
  ASSERT_NE(Gus.PatternMemory, nullptr);
  for (uint32_t i = 1024; i < 4u * 1024; ++i) ASSERT_EQ(Gus.PatternMemory[i], 0) << i;
  for (uint32_t i = 100; i < 1200; ++i) ASSERT_EQ(gf1_.dram[i], 0) << i;
  EXPECT_EQ(gf1_.dram[1200], 0);  // the repeated last byte
}

TEST_F(LoaderTest, HeaderOnlyAndEmptyFilesLoadAsSilence) {
  for (size_t size : {size_t{0}, size_t{10}, size_t{700}, size_t{1084}}) {
    auto bytes = TwoPatternSong("M.K.", 4).Bytes();
    bytes.resize(size);
    Put("CUT.MOD", bytes);
    EXPECT_EQ(GusLoadFile("CUT.MOD"), kGusLoaded) << size;
    EXPECT_GE(Gus.PatternCount, 1) << size;
    GusReleasePatterns();
  }
}

TEST_F(LoaderTest, OrderEntry255HasAllItsPatterns) {
  ModSong song;
  song.order[0] = 255;
  song.Cell(255, 63, 3, 0, 0, 0xF, 0x7D);
  Put("BIG.MOD", song.Bytes());
  ASSERT_EQ(GusLoadFile("BIG.MOD"), kGusLoaded);
  EXPECT_EQ(Gus.PatternCount, 256);
  EXPECT_EQ(Gus.PatternMemory[256 * 1024 - 1], 0x7D);
}

TEST_F(LoaderTest, PatternsThatDoNotFitInMemoryFailWithThree) {
  ModSong song;
  song.tag = "8CHN";
  song.channels = 8;
  song.order[0] = 254;  // 255 patterns of 2 KB: more than the memory left over
  Put("HUGE.MOD", song.Bytes());
  const pc::DosBlock taken = pc::DosAllocate(300 * 1024);
  ASSERT_NE(taken.segment, 0);
  EXPECT_EQ(GusLoadFile("HUGE.MOD"), kGusNoMemory);
  EXPECT_EQ(Gus.PatternMemory, nullptr);
  EXPECT_EQ(gf1_.Voice(7, gf1::kPan), 6);  // the pans are set all the same
}

TEST_F(LoaderTest, SampleTooLongForSixteenBitsIsCutAndTheNextStillFound) {
  ModSong song;
  song.Sample(1).lengthWords = 0x8000;  // 65,536 bytes
  song.Sample(2).lengthWords = 3;
  Put("LONG.MOD", song.Bytes());
  ASSERT_EQ(GusLoadFile("LONG.MOD"), kGusLoaded);
  EXPECT_EQ(Gus.SampleLength[1], 65534);
  EXPECT_EQ(Gus.SampleDramStart[2], 65535u);
  const auto two = song.SampleBytes(2);
  EXPECT_TRUE(std::equal(two.begin(), two.end(), gf1_.dram.begin() + 65535));
}

}  // namespace
}  // namespace gustest

// Stepping a song row by row: positions, breaks and jumps, speed and tempo, volumes, offsets and
// slides, on patterns built straight into the module store.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "mod_fixture.h"
#include "sbplayer/sb_module.h"
#include "sbplayer/sb_sequencer.h"
#include "sbplayer/sb_state.h"

using namespace sbplayer;

namespace {

// A 4-channel song in memory at 22222 Hz, speed 6, tempo 125, sample 1 of 1000 bytes.
class Song : public ::testing::Test {
 protected:
  void SetUp() override {
    blocks_.assign(4, {});
    for (size_t p = 0; p < blocks_.size(); ++p) Sb.PatternStore[p] = blocks_[p].data();
    Sb.PatternCount = 4;
    Sb.OrderList.fill(0);
    Sb.SongLength = 4;
    for (int i = 1; i <= 4; ++i) Sb.OrderList[i] = static_cast<uint8_t>(i - 1);
    Sb.ChannelCount = 4;
    sample_.assign(1000, 0);
    Sb.SampleTable[1] = {sample_.data(), 1000, 100, 400, 48};
    Sb.SampleTable[2] = {sample_.data(), 1000, 0, 0, 20};
    Sb.MixRate = 22222;
    Sb.RateOffset = 19;
    Sb.Speed = 6;
    Sb.Tempo = 125;
    Sb.TempoUnit = 44;
  }
  void TearDown() override { Sb.PatternStore.fill(nullptr); }

  // A cell straight into the pattern store, rows and channels counted from 1 as the player
  // counts them.
  void Put(int pattern, int row, int channel, modfile::CellBytes cell) {
    std::copy(std::begin(cell.bytes), std::end(cell.bytes),
              blocks_[pattern].begin() + 32 * (row - 1) + 4 * (channel - 1));
  }
  void Start() {
    ResetPlayerState();
    Sb.SongPosition = 0;
    Sb.Row = 0;
    Step();
  }
  void Step() {
    AdvanceRow();
    UpdateChannels();
  }
  // Marks every row of every pattern on channel 4 with its pattern and row: effect 0, param p*64+r.
  void MarkRows() {
    for (int p = 0; p < 4; ++p)
      for (int r = 1; r <= 64; ++r)
        Put(p, r, 4, modfile::EncodeCell(0, 0, 0, static_cast<uint8_t>(p * 64 + r - 1)));
  }
  int Mark() const { return Sb.CurrentPattern[32 * (Sb.Row - 1) + 4 * 3 + 3]; }

  std::vector<std::array<uint8_t, 2048>> blocks_;
  std::vector<uint8_t> sample_;
};

TEST(SbTables, NoteIndexAndStepForPeriod) {
  Sb.RateOffset = 19;
  struct Case {
    uint16_t period;
    int note;
    uint32_t step;
  };
  const Case cases[] = {
      {856, 13, 12274},  // the note at or below a period between table entries
      {1713, 1, 8679},   // below the step table at 22222 Hz: its lowest step
      {1712, 2, 8679},  {428, 25, 24548}, {31, 70, 330281},  // highest note
      {30, -1, 0},      {0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    EXPECT_EQ(NoteIndex(c.period), c.note);
    EXPECT_EQ(StepForPeriod(c.period), c.step);
  }
  Sb.RateOffset = 1;  // 8000 Hz
  EXPECT_EQ(StepForPeriod(31), StepTable[82]);
  const std::pair<int, uint32_t> telling[] = {{1, 8679},    {12, 16384},   {13, 17358},
                                              {24, 32767},  {36, 65535},   {37, 69433},
                                              {48, 131071}, {96, 2097151}, {99, 2493948}};
  for (auto [k, step] : telling) EXPECT_EQ(StepTable[k], step) << k;
  for (int k = 13; k <= 99; ++k) EXPECT_NEAR(StepTable[k], 65536 * std::exp2((k - 36) / 12.0), 1.5);
}

TEST_F(Song, RowsWalkThroughTheOrderListAndRepeat) {
  MarkRows();
  Start();
  EXPECT_EQ(Sb.SongPosition, 1);
  EXPECT_EQ(Sb.Row, 1);
  for (int i = 0; i < 64; ++i) Step();
  EXPECT_EQ(Sb.SongPosition, 2);
  EXPECT_EQ(Mark(), 64);
  for (int i = 0; i < 3 * 64; ++i) Step();
  EXPECT_EQ(Sb.SongPosition, 1) << "after the last position the song starts again";
  EXPECT_EQ(Mark(), 0);
}

TEST_F(Song, PatternBreakEndsThePatternAfterTheWholeRow) {
  MarkRows();
  Put(0, 10, 1, modfile::EncodeCell(0, 0, 0xD, 0x20));
  Put(0, 10, 3, modfile::EncodeCell(2, 428, 0, 0));
  Start();
  for (int i = 1; i < 10; ++i) Step();
  EXPECT_EQ(Sb.Row, 10);
  EXPECT_EQ(Sb.Channels[3].currentSample, 2) << "channels after the break still play their cells";
  Step();
  EXPECT_EQ(Sb.SongPosition, 2);
  EXPECT_EQ(Sb.Row, 1) << "the break's parameter is ignored";
  EXPECT_EQ(Mark(), 64);
}

TEST_F(Song, PositionJumps) {
  struct Case {
    uint8_t target;
    uint16_t position;
  };
  const Case cases[] = {{3, 4}, {0, 1}, {4, 1}, {200, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.target));
    MarkRows();
    Put(0, 5, 2, modfile::EncodeCell(0, 0, 0xB, c.target));
    Start();
    for (int i = 1; i < 5; ++i) Step();
    Step();
    EXPECT_EQ(Sb.SongPosition, c.position);
    EXPECT_EQ(Sb.Row, 1);
  }
}

TEST_F(Song, SongLengthZeroAndMissingPatterns) {
  MarkRows();
  Sb.SongLength = 0;
  Sb.OrderList[1] = 2;
  Start();
  EXPECT_EQ(Mark(), 128) << "length 0 plays order entry 0";
  for (int i = 0; i < 64; ++i) Step();
  EXPECT_EQ(Sb.SongPosition, 1);
  EXPECT_EQ(Mark(), 128);
  Sb.OrderList[1] = 9;  // no such pattern: empty rows
  for (int i = 0; i < 64; ++i) Step();
  EXPECT_EQ(Mark(), 0);
  EXPECT_EQ(Sb.CurrentPattern[3], 0);
}

TEST_F(Song, SpeedAndTempo) {
  struct Case {
    uint8_t param;
    uint8_t speed, tempo;
    uint16_t rowLength, tempoUnit, blockLength;
  };
  const Case cases[] = {
      {0x06, 6, 125, 63, 44, 2772}, {0x0F, 15, 125, 157, 44, 4000}, {0x10, 6, 16, 63, 347, 4000},
      {0x00, 0, 125, 0, 44, 40},    {0xFF, 6, 255, 63, 21, 1323},   {0x03, 3, 125, 31, 44, 1364},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.param));
    Sb.Speed = 6;
    Sb.Tempo = 125;
    Sb.TempoUnit = 44;
    Put(0, 1, 1, modfile::EncodeCell(0, 0, 0xF, c.param));
    Start();
    EXPECT_EQ(Sb.Speed, c.speed);
    EXPECT_EQ(Sb.Tempo, c.tempo);
    EXPECT_EQ(Sb.RowLength, c.rowLength);
    EXPECT_EQ(Sb.TempoUnit, c.tempoUnit);
    EXPECT_EQ(Sb.BlockLength, c.blockLength);
  }
}

TEST_F(Song, TriggersVolumesAndOffsets) {
  Put(0, 1, 1, modfile::EncodeCell(1, 428, 0xC, 0x50));  // volume 80, above the sample's range
  Put(0, 1, 2, modfile::EncodeCell(1, 428, 0xE, 0xC5));  // note cut: silent from the row's start
  Put(0, 1, 3, modfile::EncodeCell(1, 428, 0xE, 0x15));  // other E commands do nothing
  Put(0, 1, 4, modfile::EncodeCell(1, 428, 0x9, 0x02));  // start at byte 512
  Put(0, 2, 1, modfile::EncodeCell(2, 0, 0, 0));         // a sample without a note stands still
  Put(0, 2, 2, modfile::EncodeCell(0, 214, 0, 0));       // a note without a sample changes nothing
  Put(0, 2, 3, modfile::EncodeCell(0x20, 214, 0, 0));    // sample 32 does not exist: no sample
  Start();
  EXPECT_EQ(Sb.Channels[1].volume, 80);
  EXPECT_EQ(Sb.Channels[2].volume, 0);
  EXPECT_EQ(Sb.Channels[3].volume, 48);
  EXPECT_EQ(Sb.Channels[4].position, 512u << 16);
  EXPECT_EQ(Sb.Channels[1].step, 24548u);
  EXPECT_EQ(Sb.Channels[1].loopStart, 100u);
  EXPECT_EQ(Sb.Channels[1].loopLength, 400u);
  EXPECT_EQ(Sb.Channels[1].mixRoutine, MixRoutine::kLeft);
  Sb.Channels[1].position = 7 << 16;
  Sb.Channels[2].position = 9 << 16;
  Step();
  EXPECT_EQ(Sb.Channels[1].currentSample, 2);
  EXPECT_EQ(Sb.Channels[1].step, 0u);
  EXPECT_EQ(Sb.Channels[1].position, 0u);
  EXPECT_EQ(Sb.Channels[1].volume, 20);
  EXPECT_EQ(Sb.Channels[2].position, 9u << 16);
  EXPECT_EQ(Sb.Channels[2].step, 24548u);
  EXPECT_EQ(Sb.Channels[3].currentSample, 1);
  EXPECT_EQ(Sb.Channels[3].period, 428);
}

TEST_F(Song, SlidesChangeTheStepOncePerRow) {
  Put(0, 1, 1, modfile::EncodeCell(1, 428, 0, 0));
  Put(0, 2, 1, modfile::EncodeCell(0, 0, 0x1, 3));
  Put(0, 3, 1, modfile::EncodeCell(0, 0, 0x1, 3));
  Put(0, 4, 1, modfile::EncodeCell(0, 0, 0x2, 2));
  Put(0, 5, 1, modfile::EncodeCell(0, 0, 0, 0));
  Start();
  EXPECT_EQ(Sb.Channels[1].step, 24548u);
  Step();  // (30929 - 26008) / 6 = 820.17
  EXPECT_EQ(Sb.Channels[1].step, 24548u + 820);
  Step();
  EXPECT_EQ(Sb.Channels[1].step, 24548u + 1640);
  EXPECT_EQ(Sb.Channels[1].period, 428) << "the period itself does not slide";
  Step();  // (23170 - 26008) / 6 = -473
  EXPECT_EQ(Sb.Channels[1].step, 24548u + 1640 - 473);
  Step();
  EXPECT_EQ(Sb.Channels[1].step, 24548u + 1640 - 473) << "no slide, no change";
}

TEST_F(Song, SlideRoundingSpeedZeroAndTableEnds) {
  Put(0, 1, 1, modfile::EncodeCell(1, 428, 0xF, 2));
  Put(0, 2, 1, modfile::EncodeCell(0, 0, 0x1, 3));  // 4921 / 2 = 2460.5: halves go to even
  Put(0, 1, 2, modfile::EncodeCell(1, 31, 0, 0));
  Put(0, 2, 2, modfile::EncodeCell(0, 0, 0x1, 0xFF));  // past the highest note: no change
  Put(0, 1, 3, modfile::EncodeCell(1, 1712, 0, 0));
  Put(0, 2, 3, modfile::EncodeCell(0, 0, 0x2, 0xFF));  // past the lowest note: to the table's end
  Start();
  Step();
  EXPECT_EQ(Sb.Channels[1].step, 24548u + 2460);
  EXPECT_EQ(Sb.Channels[2].step, StepForPeriod(31));
  EXPECT_EQ(Sb.Channels[3].step,
            StepForPeriod(1712) +
                static_cast<uint32_t>(
                    std::lrint((double(StepForPeriod(1712)) - double(StepForPeriod(1616))) / 2)));
  Put(0, 3, 1, modfile::EncodeCell(0, 0, 0xF, 0));
  Put(0, 4, 1, modfile::EncodeCell(0, 0, 0x1, 3));
  Step();
  const uint32_t before = Sb.Channels[1].step;
  Step();
  EXPECT_EQ(Sb.Channels[1].step, before) << "at speed 0 a slide does nothing";
}

TEST_F(Song, StereoRoutesChannelsToTheirSides) {
  for (int c = 1; c <= 4; ++c) Put(0, 1, c, modfile::EncodeCell(1, 428, 0, 0));
  Sb.MixStereo = true;
  Start();
  EXPECT_EQ(Sb.Channels[1].mixRoutine, MixRoutine::kLeft);
  EXPECT_EQ(Sb.Channels[2].mixRoutine, MixRoutine::kLeft);
  EXPECT_EQ(Sb.Channels[3].mixRoutine, MixRoutine::kRight);
  EXPECT_EQ(Sb.Channels[4].mixRoutine, MixRoutine::kRight);
}

}  // namespace

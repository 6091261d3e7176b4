// The sequencer: rows, song positions and the row and tick effects, stepped tick by tick.
#include <gtest/gtest.h>

#include "gus_fixture.h"
#include "gusplayer/gus_clock.h"
#include "gusplayer/gus_loader.h"
#include "gusplayer/gus_sequencer.h"
#include "gusplayer/gus_state.h"

using namespace gusplayer;

namespace gustest {
namespace {

// Steps the sequencer by hand, one GusTick at a time, and compares the channel state it leaves in
// Gus with values worked out from the song's cells. Each test edits song_, calls Load to write and
// load it, then advances with Ticks. The first tick after a load reads row 0, and at the default
// speed of 6 the next row is read on tick 7, so tick counts of the form 6n + 1 stop just after a
// row was read. Cell takes pattern, row, channel, sample, period, command and parameter.
constexpr int kC2 = 428, kA2 = 254;

class SequencerTest : public GusFixture {
 protected:
  // Every sample is 100 words long at volume 40 without a loop, apart from sample 2. The order
  // list maps position n to pattern n, so a pattern number also tells which position was played.
  SequencerTest() {
    song_.samples.assign(31, {100, 0, 40, 0, 0, {}});
    song_.Sample(2) = {100, 0, 64, 10, 50, {}};  // sample 2 loops
    song_.length = 8;
    for (int i = 0; i < 8; ++i) song_.order[i] = static_cast<uint8_t>(i);
  }
  // Tests call this again after changing song_ to start over from row 0. The note-free cell in the
  // last row of pattern 7 makes the song data reach that far, so jumps to any of the eight
  // patterns have rows to read. The frequency table is filled here because many expectations look
  // frequencies up in it.
  void Load() {
    song_.Cell(7, 63, 3, 0, 0);  // every pattern present
    Put("SONG.MOD", song_.Bytes());
    ASSERT_EQ(GusLoadFile("SONG.MOD"), kGusLoaded);
    GusFillFrequencyTable();
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) GusTick();
  }
  // The pattern and row of the row read last.
  uint32_t LastRowOffset() const { return Gus.RowOffset - 4u * Gus.ChannelCount; }
  // A cell takes 4 bytes and a pattern has 64 rows, so a pattern takes 256 bytes per channel. With
  // four channels, pattern 1 row 32 starts at 1024 + 32 x 16 = 1536: 1536 / 1024 = 1, and the
  // remainder 512 / 16 = 32.
  int CurrentPattern() const {
    return static_cast<int>(LastRowOffset() / (256 * Gus.ChannelCount));
  }
  int CurrentRow() const {
    return static_cast<int>(LastRowOffset() % (256 * Gus.ChannelCount) / (4 * Gus.ChannelCount));
  }
  const GusChannel& Ch(int c) const { return Gus.Channels[c]; }

  ModSong song_;
};

TEST_F(SequencerTest, FirstTickReadsRowZeroAndStartsItsNotes) {
  song_.Cell(0, 0, 0, 1, kC2);
  song_.Cell(0, 0, 1, 2, 0);  // a sample without a note
  song_.Cell(0, 1, 0, 0, kA2);
  Load();
  Ticks(1);
  EXPECT_EQ(Ch(0).state, kGusStartNote);
  EXPECT_EQ(Ch(0).period, kC2);
  EXPECT_EQ(Ch(0).frequency, 276);
  EXPECT_EQ(Ch(0).volume, 40);
  // Lengths in the module are in words, while the channel's addresses are in bytes: 100 words end
  // at 200. Sample 2's loop of 50 words from word 10 likewise runs from 20 to 120.
  EXPECT_EQ(Ch(0).end, 200);
  EXPECT_EQ(Ch(0).voiceMode, gf1::kVoiceOnce);
  EXPECT_EQ(Ch(1).state, kGusNewSample);
  EXPECT_EQ(Ch(1).volume, 63);  // default volume 64 plays at 63
  EXPECT_EQ(Ch(1).voiceMode, gf1::kVoiceLoop);
  EXPECT_EQ(Ch(1).loopStart, 20);
  EXPECT_EQ(Ch(1).end, 120);  // the loop's end
  EXPECT_EQ(Ch(1).sampleStart, Gus.SampleDramStart[2]);
  // Five more ticks finish row 0 without touching the period; the seventh reads row 1, whose note
  // has no sample number and so keeps sample 1.
  Ticks(5);
  EXPECT_EQ(Ch(0).period, kC2);
  Ticks(1);
  EXPECT_EQ(Ch(0).period, kA2);
  EXPECT_EQ(Ch(0).sampleNumber, 1);
}

// Command F sets the speed for small parameters and the tempo from 0x20 up. Ticks per second are
// the parameter x 2 / 5, rounded down: 0x7D is 125 and gives 50, 0x20 is 32 and gives 12. A
// parameter of 0 changes neither.
TEST_F(SequencerTest, SpeedAndTempo) {
  song_.Cell(0, 0, 0, 0, 0, 0xF, 0x03);
  Load();
  struct {
    int parameter;
    uint32_t ticksPerSecond;
  } tempos[] = {{0x7D, 50}, {0x20, 12}, {0xFF, 102}, {0x96, 60}};
  Ticks(1);
  EXPECT_EQ(Gus.Speed, 3);
  EXPECT_EQ(Gus.TickCountdown, 3);
  Ticks(3);
  // Row is the row to be read next: the fourth tick has just read row 1.
  EXPECT_EQ(Gus.Row, 2);  // the first row lasted 3 ticks
  for (const auto& t : tempos) {
    // Cleared so that the expected increment can't be left over from the previous case.
    Gus.TempoIncrement = 0;
    Gus.Channels[0].command = 0xF;
    Gus.Channels[0].parameter = static_cast<uint8_t>(t.parameter);
    song_.Cell(0, 0, 0, 0, 0, 0xF, t.parameter);
    Load();
    Ticks(1);
    EXPECT_EQ(Gus.TempoIncrement, GusTempoIncrementFor(t.ticksPerSecond)) << t.parameter;
    // The speed was 3 before the loop, so 6 shows that a load restores the default and a tempo
    // parameter leaves it alone.
    EXPECT_EQ(Gus.Speed, 6);
  }
  // 2^32 x 50 / 1000 = 214748364.8, rounded down.
  EXPECT_EQ(GusTempoIncrementFor(50), 214748364u);
  song_.Cell(0, 0, 0, 0, 0, 0xF, 0x00);
  Load();
  Gus.TempoIncrement = 1234;
  Ticks(1);
  EXPECT_EQ(Gus.Speed, 6);
  EXPECT_EQ(Gus.TempoIncrement, 1234u);
}

struct JumpCase {
  const char* name;
  int channel0Command, channel0Parameter, channel1Command, channel1Parameter;
  int pattern, row;  // where the following row is read
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const JumpCase& c, std::ostream* out) {
  *out << c.name;
}

class Jumps : public SequencerTest, public ::testing::WithParamInterface<JumpCase> {};

// The commands sit in row 3, which must play out its six ticks before the jump happens. Tick 25
// then reads the destination row, and the offset it leaves behind gives the pattern and row.
TEST_P(Jumps, LandOnTheirRow) {
  const JumpCase& c = GetParam();
  song_.Cell(0, 3, 0, 0, 0, c.channel0Command, c.channel0Parameter);
  song_.Cell(0, 3, 1, 0, 0, c.channel1Command, c.channel1Parameter);
  Load();
  Ticks(4 * 6 + 1);  // rows 0-3, then the next row
  EXPECT_EQ(CurrentPattern(), c.pattern);
  EXPECT_EQ(CurrentRow(), c.row);
}

// The digits of a D parameter are read as decimal, so 0x10 means row 10 and 0x32 row 32. Digits
// that are not decimal still land inside the pattern: D6F on row 63, D5F on row 0. B and D in the
// same row combine, one giving the position and the other the row. B7F and BFF name positions
// outside the eight-position song and land on pattern 0. GoogleTest needs the generated names to
// be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(PositionAndBreak, Jumps,
                         ::testing::Values(JumpCase{"B05", 0xB, 0x05, 0, 0, 5, 0},
                                           JumpCase{"B05D10", 0xB, 0x05, 0xD, 0x10, 5, 10},
                                           JumpCase{"D32", 0xD, 0x32, 0, 0, 1, 32},
                                           JumpCase{"D6F", 0xD, 0x6F, 0, 0, 1, 63},
                                           JumpCase{"D5F", 0xD, 0x5F, 0, 0, 1, 0},
                                           JumpCase{"B7F", 0xB, 0x7F, 0, 0, 0, 0},
                                           JumpCase{"BFF", 0xB, 0xFF, 0, 0, 0, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SequencerTest, SongEndGoesBackToTheRestartPosition) {
  // A restart position up to 119 is used as it stands, even beyond the song's length; 120 and 0x7F
  // go back to 0. Length 0 and length 200 check that the song length can't lead outside the
  // 128-entry order list.
  struct {
    uint8_t length, restart;
    uint16_t position;  // of the pattern played after the last one
  } cases[] = {{3, 0x7F, 0}, {3, 2, 2}, {3, 119, 119}, {3, 120, 0}, {0, 0, 0}, {200, 0, 0}};
  for (const auto& c : cases) {
    song_.length = c.length;
    song_.restart = c.restart;
    for (int i = 0; i < 128; ++i) song_.order[i] = static_cast<uint8_t>(i % 8);
    Load();
    // The order list holds 128 entries, so a length of 200 plays 128 patterns before the song
    // wraps. Length 0 leaves a single tick, which reads position 0.
    const int patterns = std::min<int>(c.length, 128);
    Ticks(patterns * 64 * 6 + 1);
    // SongPosition has already moved on to the following position when a row is read, hence the +
    // 1.
    EXPECT_EQ(Gus.SongPosition, (c.position + 1) % 256) << int{c.length} << "/" << int{c.restart};
    EXPECT_EQ(CurrentPattern(), c.position % 8);
  }
}

// Ticks count from 0, the tick that reads the row. E93 starts the note again on tick 3, EC2
// silences it on tick 2 and ED2 holds the note back until tick 2.
TEST_F(SequencerTest, RetriggerCutAndDelayActOnTheirTick) {
  song_.Cell(0, 0, 0, 1, kC2, 0xE, 0x93);
  song_.Cell(0, 0, 1, 1, kC2, 0xE, 0xC2);
  song_.Cell(0, 0, 2, 1, kA2, 0xE, 0xD2);
  song_.Cell(0, 0, 3, 1, kC2, 0xE, 0x90);
  Load();
  std::vector<int> retrigger, started;
  Ticks(1);
  EXPECT_EQ(Ch(2).state, kGusNothingToStart);  // a delayed note waits
  EXPECT_EQ(Ch(2).period, 0);
  for (int tick = 1; tick <= 5; ++tick) {
    // The state stays as it was until something sets it, so clearing it before each tick ties a
    // start to the tick that caused it.
    for (auto& ch : Gus.Channels) ch.state = kGusNothingToStart;
    Ticks(1);
    if (Ch(0).state == kGusStartNote) retrigger.push_back(tick);
    if (Ch(2).state == kGusStartNote) started.push_back(tick);
    EXPECT_EQ(Ch(3).state, kGusNothingToStart);  // E90 never acts
    if (tick == 1) {
      EXPECT_EQ(Ch(1).frequency, 276);
    }
    if (tick == 2) {
      EXPECT_EQ(Ch(1).period, 0);
      EXPECT_EQ(Ch(1).frequency, 0);
      EXPECT_EQ(Ch(2).period, kA2);
      EXPECT_EQ(Ch(2).frequency, Gus.GusFrequencyTable[kA2]);
    }
  }
  EXPECT_EQ(retrigger, (std::vector<int>{3}));
  EXPECT_EQ(started, (std::vector<int>{2}));
}

TEST_F(SequencerTest, RetriggerRepeatsAtSpeedTwelve) {
  song_.Cell(0, 0, 0, 1, kC2, 0xE, 0x93);
  // The speed command on channel 1 stretches the same row to twelve ticks, which leaves room for
  // repeats on 6 and 9 after the one on 3.
  song_.Cell(0, 0, 1, 0, 0, 0xF, 12);
  Load();
  Ticks(1);
  std::vector<int> retrigger;
  for (int tick = 1; tick < 12; ++tick) {
    Ch(0);
    Gus.Channels[0].state = kGusNothingToStart;
    Ticks(1);
    if (Ch(0).state == kGusStartNote) retrigger.push_back(tick);
  }
  EXPECT_EQ(retrigger, (std::vector<int>{3, 6, 9}));
}

TEST_F(SequencerTest, ArpeggioTables) {
  const uint16_t* row0 = GusPeriodTable[0];
  song_.Cell(0, 0, 0, 1, row0[30], 0x0, 0xC7);
  song_.Cell(0, 0, 1, 1, kC2, 0x0, 0x47);
  song_.Cell(0, 1, 1, 0, 0, 0x0, 0x47);
  Load();
  Ticks(1);
  EXPECT_EQ(Ch(0).arpeggioPeriods[0], row0[30]);
  // The table has 36 notes per row, so 30 + 12 = 42 and 30 + 7 = 37 are both held at the last
  // note, 35.
  EXPECT_EQ(Ch(0).arpeggioPeriods[1], row0[35]);
  EXPECT_EQ(Ch(0).arpeggioPeriods[2], row0[35]);
  const int c = GusNoteFor(kC2);
  // Period 428 is note 12, so +4 and +7 are notes 16 and 19 of the same finetune row.
  const uint16_t base = Gus.GusFrequencyTable[kC2], plus4 = Gus.GusFrequencyTable[row0[c + 4]],
                 plus7 = Gus.GusFrequencyTable[row0[c + 7]];
  std::vector<uint16_t> heard;
  for (int i = 0; i < 7; ++i) {
    Ticks(1);
    heard.push_back(Ch(1).frequency);
  }
  // Ticks 1-5, the next row's tick (the +7 goes on), then its first tick again +4.
  EXPECT_EQ(heard, (std::vector<uint16_t>{plus4, plus7, base, plus4, plus7, plus7, plus4}));
}

TEST_F(SequencerTest, VibratoRemembersSpeedAndDepth) {
  song_.Cell(0, 0, 0, 1, kC2, 0x4, 0x8F);
  song_.Cell(0, 1, 0, 0, 0, 0x4, 0x01);
  song_.Cell(0, 2, 0, 0, 0, 0x4, 0x00);
  song_.Cell(0, 3, 0, 0, 0, 0x6, 0x20);
  Load();
  Ticks(2);
  // Position 32: sine entry 8 (180) x 15 >> 7 = 21, upwards in pitch on the first half-wave.
  EXPECT_EQ(Ch(0).vibratoPosition, 32);
  EXPECT_EQ(Ch(0).frequency, Gus.GusFrequencyTable[kC2 - 21]);
  EXPECT_EQ(Ch(0).period, kC2);
  Ticks(5);
  // Row 1's 401 gives a new depth but no speed, so the old 8 is kept and the parameter is
  // rewritten as 0x81. Row 2's 400 keeps both halves.
  EXPECT_EQ(Ch(0).parameter, 0x81);
  Ticks(6);
  EXPECT_EQ(Ch(0).parameter, 0x81);
  EXPECT_EQ(Ch(0).vibratoDepth, 1);
  EXPECT_EQ(Ch(0).vibratoSpeed, 0x80);
  const uint16_t volume = Ch(0).volume;
  const uint8_t position = Ch(0).vibratoPosition;
  Ticks(7);  // five more ticks of row 2, then row 3: 620 slides the volume up by 2 and keeps
             // the vibrato going
  EXPECT_EQ(Ch(0).volume, volume + 2);
  EXPECT_EQ(Ch(0).vibratoPosition, static_cast<uint8_t>(position + 32 * 6));
}

// Row 1 names period 404 as the target at speed 8, and the period then falls from 428 through 420
// and 412 to 404 in three ticks. Row 3 sets 428 as a new target, so the slide turns round and
// climbs by the remembered 8 per tick.
TEST_F(SequencerTest, TonePortamentoSlidesToTheTargetOnly) {
  song_.Cell(0, 0, 0, 1, kC2);
  song_.Cell(0, 1, 0, 1, 404, 0x3, 0x08);  // a note with 3 starts nothing
  song_.Cell(0, 2, 0, 0, 0, 0x3, 0x00);    // 300 keeps the speed
  song_.Cell(0, 3, 0, 0, kC2, 0x5, 0x31);  // 5xy: volume +3 -1, portamento on
  Load();
  Ticks(6);
  // Row 0 left the start state behind; without clearing it, the check after the next tick couldn't
  // tell whether row 1 started a note.
  for (auto& ch : Gus.Channels) ch.state = kGusNothingToStart;
  Ticks(1);
  EXPECT_EQ(Ch(0).state, kGusNewSample);
  EXPECT_EQ(Ch(0).targetPeriod, 404);
  EXPECT_EQ(Ch(0).period, kC2);
  Ticks(1);
  EXPECT_EQ(Ch(0).period, kC2 - 8);
  Ticks(2);
  EXPECT_EQ(Ch(0).period, 404);  // not beyond the target
  Ticks(3);                      // the rest of row 1, then row 2
  EXPECT_EQ(Ch(0).parameter, 8);
  Ticks(6);  // row 3
  const uint16_t volume = Ch(0).volume;
  Ticks(2);
  EXPECT_EQ(Ch(0).period, 404 + 16);
  // In 5xy both halves count, +3 - 1 = 2 on each of two ticks.
  EXPECT_EQ(Ch(0).volume, volume + 4);
}

TEST_F(SequencerTest, VolumeEffects) {
  // A slides once per tick after the row's first, so 0x40 from 40 gives 48 after two ticks, and
  // results stay within 0 to 63. When A has both halves set, the upward one wins: 0x44 gives 48.
  // Commands 5 and 6 add both halves instead, so 0x21 gives +1 per tick. C, EA and EB act once,
  // when the row is read.
  struct {
    int command, parameter, sampleVolume;
    uint16_t afterRow, afterTwoTicks;
  } cases[] = {
      {0xA, 0x00, 40, 40, 40}, {0xA, 0x40, 40, 40, 48}, {0xA, 0x40, 60, 60, 63},
      {0xA, 0x04, 40, 40, 32}, {0xA, 0x04, 5, 5, 0},    {0xA, 0x44, 40, 40, 48},
      {0xC, 0x40, 10, 63, 63}, {0xC, 0x20, 10, 32, 32}, {0xE, 0xA5, 40, 45, 45},
      {0xE, 0xB5, 3, 0, 0},    {0x5, 0x21, 40, 40, 42}, {0x6, 0x05, 40, 40, 30},
  };
  for (const auto& c : cases) {
    song_.Sample(1).volume = static_cast<uint8_t>(c.sampleVolume);
    song_.Cell(0, 0, 0, 1, kC2, c.command, c.parameter);
    Load();
    Ticks(1);
    EXPECT_EQ(Ch(0).volume, c.afterRow) << std::hex << c.command << c.parameter;
    Ticks(2);
    EXPECT_EQ(Ch(0).volume, c.afterTwoTicks) << std::hex << c.command << c.parameter;
  }
}

// Periods stay between the row's ends, 113 and 856. On channel 0, 120 - 32 stops at 113; on
// channel 1, 808 + 64 = 872 stops at 856; on channel 2 the fine slide by 15 stops at 113. Channel
// 3 would go below zero, 120 - 255, and must stop there as well instead of wrapping to a large
// period.
TEST_F(SequencerTest, SlidesStayInsideTheFinetuneRow) {
  song_.Cell(0, 0, 0, 1, 120, 0x1, 0x20);
  song_.Cell(0, 0, 1, 1, 808, 0x2, 0x40);
  song_.Cell(0, 0, 2, 1, 120, 0xE, 0x1F);
  song_.Cell(0, 0, 3, 1, 120, 0x1, 0xFF);
  Load();
  Ticks(3);
  EXPECT_EQ(Ch(0).period, 113);
  EXPECT_EQ(Ch(1).period, 856);
  EXPECT_EQ(Ch(2).period, 113);
  EXPECT_EQ(Ch(3).period, 113);
  EXPECT_EQ(Ch(0).frequency, Gus.GusFrequencyTable[113]);
}

TEST_F(SequencerTest, SampleOffsetStopsAtTheLastByte) {
  song_.Cell(0, 0, 0, 1, kC2, 0x9, 0x00);
  song_.Cell(0, 0, 1, 1, kC2, 0x9, 0x01);  // 256 is past the 200-byte sample
  Load();
  Ticks(1);
  EXPECT_EQ(Ch(0).sampleOffset, 0);
  EXPECT_EQ(Ch(1).sampleOffset, 199);
}

TEST_F(SequencerTest, OddCellsStayInsideTheTables) {
  song_.Sample(3).finetune = 0xF9;  // low four bits: row 9, finetune -7
  song_.Cell(0, 0, 0, 3, kC2);
  song_.Cell(0, 0, 1, 1, 0xFFF);  // a period past every table: note 0
  song_.Cell(0, 0, 2, 0x1F, kC2);
  song_.Cell(0, 1, 1, 0, 0, 0x0, 0x77);
  song_.tag = "M.K.";
  Load();
  Ticks(1);
  EXPECT_EQ(Ch(0).finetuneRow, 9);
  EXPECT_EQ(Ch(0).period, GusPeriodTable[9][GusNoteFor(kC2)]);
  EXPECT_EQ(Ch(1).period, 856);
  // 907 is note 0 of finetune row 8, the longest period checked in the tables.
  EXPECT_EQ(GusNoteFor(907), 0);
  Ticks(6);
  EXPECT_EQ(Ch(1).arpeggioPeriods[1], GusPeriodTable[0][7]);
}

TEST_F(SequencerTest, SampleNumbersPastAFifteenSampleSongNameNothing) {
  song_.tag = "";
  song_.Cell(0, 0, 0, 20, kC2);
  Load();
  // A stale length makes the check below meaningful: an end of 0 shows that sample 20's entry was
  // not used.
  Gus.SampleLength[20] = 999;  // as an earlier song may have left it
  Ticks(1);
  EXPECT_EQ(Ch(0).sampleNumber, 0);
  EXPECT_EQ(Ch(0).end, 0);
  EXPECT_EQ(Ch(0).state, kGusStartNote);
}

// A period between two notes belongs to the lower-pitched one, whose period is larger. Notes 34
// and 35 are 120 and 113, so 114 to 120 give 34 and 121 already gives 33. Periods outside the
// range go to the end notes.
TEST(NoteLookup, MapsPeriodsToTheNoteAtOrAbove) {
  struct {
    int period, note;
  } cases[] = {{0, 35},   {113, 35}, {114, 34}, {120, 34}, {121, 33},
               {428, 12}, {429, 11}, {808, 1},  {809, 0},  {856, 0}};
  for (const auto& c : cases) EXPECT_EQ(GusNoteLookup[c.period], c.note) << c.period;
  // The quarter-wave peak is 255 at entry 16, and entry 8 is 255 x sin 45 degrees = 180.
  EXPECT_EQ(GusSineTable[16], 255);
  EXPECT_EQ(GusSineTable[8], 180);
  EXPECT_EQ(GusPeriodTable[8][0], 907);
  EXPECT_EQ(GusPeriodTable[15][35], 114);
}

}  // namespace
}  // namespace gustest

// Songs (a test song and every song the build makes) through the player and the emulated GF1, and
// through libopenmpt: the same rows in the same
// order at the same times, the same notes, and pitches within the player's known differences
// (its tempo of 2 x BPM / 5 ticks a second truncated, its NTSC-clock frequency table rounded for
// a 30,870 Hz chip, and the three octaves of its note lookup).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gus_fixture.h"
#include "gusplayer/gus_clock.h"
#include "gusplayer/gus_loader.h"
#include "gusplayer/gus_player.h"
#include "gusplayer/gus_sequencer.h"
#include "gusplayer/gus_state.h"
#include "platform/audio/audio_mixer.h"
#include "platform/devices/gf1.h"
#include "tests/support/built_songs.h"
#include "tests/support/openmpt_oracle.h"

using namespace gusplayer;

namespace gustest {
namespace {

using testkit::RowStart;

ModSong TestSong() {
  ModSong song;
  song.Sample(1) = {1000, 0, 48, 0, 1000, {}};
  song.Sample(2) = {500, 0, 40, 0, 0, {}};
  song.length = 3;
  song.order[0] = 0;
  song.order[1] = 1;
  song.order[2] = 2;
  const int melody[] = {428, 381, 339, 320, 285, 254, 226, 214, 240, 269, 302, 360};
  for (int p = 0; p < 3; ++p) {
    for (int r = 0; r < 64; r += 2) song.Cell(p, r, 0, 1, melody[(r / 2 + p) % 12]);
    for (int r = 1; r < 64; r += 4) song.Cell(p, r, 1, 2, melody[(r + 5 * p) % 12] * 2);
    for (int r = 0; r < 64; r += 8) song.Cell(p, r, 2, 1, melody[(r / 8 + 3) % 12]);
  }
  song.Cell(0, 0, 3, 0, 0, 0xF, 0x05);   // speed 5
  song.Cell(0, 20, 3, 0, 0, 0xF, 0x96);  // 150: 60 ticks a second
  song.Cell(0, 40, 3, 0, 0, 0xD, 0x10);  // on to row 10 of the next pattern
  song.Cell(1, 30, 3, 0, 0, 0xF, 0x7D);  // 125: 50 ticks a second
  song.Cell(1, 50, 3, 0, 0, 0xF, 0x03);  // speed 3
  song.Cell(1, 60, 3, 0, 0, 0xB, 0x02);  // on to position 2
  song.Cell(2, 10, 3, 0, 0, 0xF, 0x06);
  return song;
}

class OracleTest : public ::testing::Test {
 protected:
  // Plays until rowCount rows have been read.
  std::vector<RowStart> PlayThroughThePlayer(const std::vector<uint8_t>& bytes, size_t rowCount) {
    const testkit::TempFolder drive("qbx_gus");
    drive.Write("SONG.MOD", bytes);
    platform::Machine machine(GusCardConfig(drive.root()));
    platform::MachineScope scope(machine);
    Gus.GusBasePort = 0x240;
    GusResetCard();
    EXPECT_EQ(GusLoadModule("SONG.MOD"), 0);
    Gus.RowOffset = UINT32_MAX;  // set afresh when the first pattern starts
    GusStartPlaying();
    auto* chip = machine.FindDevice<platform::Gf1>();
    EXPECT_NE(chip, nullptr);
    std::vector<RowStart> rows;
    uint32_t offset = Gus.RowOffset;
    double first = -1;
    uint16_t wantFrequency[8] = {};
    const uint32_t rowBytes = 4u * Gus.ChannelCount;
    platform::Tick checkAt = platform::kNever;
    int16_t sink[2048];
    for (int step = 0; step < 4'000'000; ++step) {
      machine.AdvanceBy(600);
      if (step % 64 == 0) {
        // Nobody listens: take the mixed output so it does not pile up.
        while (machine.audio().Pull(sink, std::size(sink) / 2) > 0) {
        }
      }
      if (machine.Now() >= checkAt && chip) {
        // The update pass has given the chip the frequencies of the row's notes.
        for (int c = 0; c < Gus.ChannelCount; ++c)
          if (wantFrequency[c]) {
            EXPECT_EQ(chip->voice(c).frequency, wantFrequency[c]) << c;
          }
        checkAt = platform::kNever;
      }
      if (Gus.RowOffset == offset) continue;
      offset = Gus.RowOffset;
      const uint32_t last = offset - rowBytes;
      RowStart r{static_cast<int>(last / (64 * rowBytes)),
                 static_cast<int>(last % (64 * rowBytes) / rowBytes),
                 0,
                 {-1, -1, -1, -1, -1, -1, -1, -1}};
      const double now = platform::SecondsFromTicks(machine.Now());
      if (first < 0) first = now;
      r.seconds = now - first;
      for (int c = 0; c < Gus.ChannelCount; ++c) {
        wantFrequency[c] = 0;
        if (Gus.Channels[c].state != kGusStartNote) continue;
        r.notes[c] = GusNoteFor(Gus.Channels[c].period);
        wantFrequency[c] = Gus.Channels[c].frequency;
      }
      checkAt = machine.Now() + platform::TicksFromSeconds(0.008);
      rows.push_back(r);
      if (rows.size() == rowCount) break;
    }
    GusStopPlaying();
    return rows;
  }

  // The player's tempo of the same row: (2 x BPM) / 5 ticks a second, truncated.
  static double TempoRatio(int bpm) {
    const double exact = 2.0 * bpm / 5;
    return exact / std::floor(exact);
  }

  // Compares the two plays; returns the worst time difference in seconds.
  double Compare(const std::vector<uint8_t>& bytes) {
    const testkit::OpenMptPlay play = testkit::PlayThroughOpenMpt(bytes);
    const std::vector<RowStart>& theirs = play.rows;
    const auto ours = PlayThroughThePlayer(bytes, theirs.size());
    EXPECT_GT(ours.size(), 100u);
    EXPECT_EQ(ours.size(), theirs.size());
    int noteOffset = 0;
    int notes = 0;
    double worst = 0;
    double expected = 0;  // openmpt's time, stretched where the player truncates the tempo
    for (size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i) {
      const RowStart& a = ours[i];
      const RowStart& b = theirs[i];
      if (i > 0) {
        // openmpt times a 4-channel song's very first tick at the initial 125 BPM, before row
        // 0's F command (an 8-channel song's follows the command); the player's first tick
        // interval already follows it. (Row 0 is seen before its commands run: its tempo shows
        // at row 1.)
        const int tempo = i == 1 ? b.tempo : theirs[i - 1].tempo;
        double duration = b.seconds - theirs[i - 1].seconds;
        if (i == 1 && play.channels == 4) duration += 2.5 / tempo - 2.5 / 125;
        expected += duration * TempoRatio(tempo);
      }
      EXPECT_EQ(a.pattern, b.pattern) << i;
      EXPECT_EQ(a.row, b.row) << i;
      if (a.pattern != b.pattern || a.row != b.row) break;
      // The chip's clock runs 0.015% fast, openmpt rounds each tick to whole samples at 48 kHz
      // (0.02% here); its row changes are seen per 1 ms read, the player's per 0.5 ms step.
      EXPECT_NEAR(a.seconds, expected, 0.0025 + 0.0004 * expected) << a.pattern << ":" << a.row;
      worst = std::max(worst, std::abs(a.seconds - expected));
      for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(a.notes[c] >= 0, b.notes[c] >= 0) << a.pattern << ":" << a.row << " ch " << c;
        if (a.notes[c] < 0 || b.notes[c] < 0) continue;
        if (notes++ == 0) noteOffset = b.notes[c] - a.notes[c];
        EXPECT_EQ(b.notes[c] - a.notes[c], noteOffset) << a.pattern << ":" << a.row << " ch " << c;
      }
    }
    EXPECT_GT(notes, 50);
    // openmpt counts C-0 as 1: period 856, our note 0, is its C-4. (Periods below 113 would
    // differ: the player's three octaves end there.)
    EXPECT_EQ(noteOffset, 49);
    return worst;
  }
};

TEST_F(OracleTest, TestSongHasTheSameRowsTimesAndNotes) {
  const double worst = Compare(TestSong().Bytes());
  RecordProperty("worst_time_difference_ms", std::to_string(worst * 1000));
}

// Every song the build makes: the default song and the shelf in MUSIC.
class BuiltSongOracle : public OracleTest, public testing::WithParamInterface<BuiltSong> {};

TEST_P(BuiltSongOracle, HasTheSameRowsTimesAndNotes) {
  const auto bytes = ReadModuleBytes(GetParam().module);
  ASSERT_FALSE(bytes.empty()) << GetParam().module;
  const double worst = Compare(bytes);
  RecordProperty("worst_time_difference_ms", std::to_string(worst * 1000));
}

INSTANTIATE_TEST_SUITE_P(Songs, BuiltSongOracle, testing::ValuesIn(BuiltSongs()),
                         [](const testing::TestParamInfo<BuiltSong>& param_info) {
                           return BuiltSongName(param_info.param);
                         });

// One looped sine cycle of 32 bytes played at period 428 sounds at 8,363 / 32 Hz, less the
// player's half percent.
TEST(ChipOutput, ALoopedNoteSoundsAtItsPitch) {
  const testkit::TempFolder drive("qbx_gus");
  ModSong song;
  std::vector<uint8_t> sine(64);
  for (size_t i = 0; i < sine.size(); ++i)
    sine[i] = static_cast<uint8_t>(static_cast<int8_t>(std::lround(100 * std::sin(i * M_PI / 16))));
  song.Sample(1) = {32, 0, 64, 0, 32, sine};
  song.Cell(0, 0, 0, 1, 428);
  const auto bytes = song.Bytes();
  drive.Write("SINE.MOD", bytes);
  platform::Machine machine(GusCardConfig(drive.root()));
  platform::MachineScope scope(machine);
  Gus.GusBasePort = 0x240;
  GusResetCard();
  ASSERT_EQ(GusLoadModule("SINE.MOD"), 0);
  GusStartPlaying();
  std::vector<int16_t> left;
  int16_t frames[2 * 1024];
  const double rate = machine.audio().outputRate();
  while (left.size() < rate * 1.5) {
    machine.AdvanceBy(platform::TicksFromSeconds(0.01));
    for (size_t got; (got = machine.audio().Pull(frames, 1024)) > 0;)
      for (size_t i = 0; i < got; ++i) left.push_back(frames[2 * i]);
  }
  GusStopPlaying();
  // Count rising zero crossings over one second, from half a second in.
  int crossings = 0;
  int16_t peak = 0;
  const size_t from = static_cast<size_t>(rate * 0.5), to = static_cast<size_t>(rate * 1.5);
  for (size_t i = from; i + 1 < to; ++i) {
    if (left[i] < 0 && left[i + 1] >= 0) ++crossings;
    peak = std::max<int16_t>(peak, left[i]);
  }
  const double expected = 276 * (617400.0 / 20) / 1024 / 32;
  EXPECT_NEAR(crossings, expected, 2.0);
  EXPECT_NEAR(crossings, 3579545.0 / 428 / 32, 0.01 * 261);
  EXPECT_GT(peak, 1000);
}

TEST(OraclePitch, FrequencyValuesStayWithinOnePercentOfTheAmigaRate) {
  GusFillFrequencyTable();
  // The GF1 steps value / 1024 samples per output sample at 617,400 / 20 Hz.
  const double outputRate = 617400.0 / 20;
  for (int p = 113; p <= 907; ++p) {
    const double chip = Gus.GusFrequencyTable[p] * outputRate / 1024;
    const double amiga = 3579545.0 / p;
    EXPECT_NEAR(chip / amiga, 1.0, 0.01) << p;
  }
}

}  // namespace
}  // namespace gustest

// Songs (a test song and every song the build makes) through the Sound Blaster player on the
// emulated machine, and through libopenmpt: the same rows in the same order, the same notes, and
// times that differ only by the player's known rule (a row is one mixed block of (speed x 105 /
// 10) x (rate / (tempo x 4)) samples, where other players count speed x 2.5 / tempo seconds).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mod_fixture.h"
#include "platform/audio/audio_mixer.h"
#include "platform/machine/machine.h"
#include "sbplayer/sb_module.h"
#include "sbplayer/sb_player.h"
#include "sbplayer/sb_sequencer.h"
#include "sbplayer/sb_state.h"
#include "tests/support/built_songs.h"
#include "tests/support/openmpt_oracle.h"

using namespace sbplayer;

namespace {

constexpr int kMixRate = 22222;  // rate code 22, as the program loads its songs

using testkit::RowStart;

// Three patterns with speed and tempo changes, a pattern break and a position jump.
std::vector<uint8_t> TestSong() {
  testkit::ModSong mod;
  mod.samples = {{500, 0, 48, 0, 500}, {250, 0, 40, 0, 0}};
  mod.patternCount = 3;
  mod.order = {0, 1, 2};
  mod.length = 3;
  const int melody[] = {428, 381, 339, 320, 285, 254, 226, 214, 240, 269, 302, 360};
  for (int p = 0; p < 3; ++p) {
    for (int r = 0; r < 64; r += 2) mod.Cell(p, r, 0, 1, melody[(r / 2 + p) % 12]);
    for (int r = 1; r < 64; r += 4) mod.Cell(p, r, 1, 2, melody[(r + 5 * p) % 12] * 2);
  }
  mod.Cell(0, 0, 3, 0, 0, 0xF, 0x05);
  mod.Cell(0, 20, 3, 0, 0, 0xF, 0x96);
  mod.Cell(0, 40, 3, 0, 0, 0xD, 0x00);
  mod.Cell(1, 30, 3, 0, 0, 0xF, 0x7D);
  mod.Cell(1, 50, 3, 0, 0, 0xF, 0x03);
  mod.Cell(1, 60, 3, 0, 0, 0xB, 0x02);
  mod.Cell(2, 10, 3, 0, 0, 0xF, 0x06);
  return mod.Bytes();
}

// The rows as the player's sequencer makes them ready, until rowCount have been seen. The
// sequencer readies a row at the first tick after the card has started the row before it, so a
// row's time is that at which the next row is readied (a 50 Hz tick late at most).
std::vector<RowStart> PlayThroughThePlayer(const std::vector<uint8_t>& bytes, size_t rowCount) {
  sbtest::MachineRig rig(platform::SbModel::kSb16);
  rig.drive.Write("SONG.MOD", bytes);
  SbStartUp();
  EXPECT_TRUE(SbDetect());
  std::vector<RowStart> readied;
  std::vector<double> readiedAt;
  auto note = [&]() {
    RowStart r;
    // A position jump on the row has already moved the position on; the row still belongs to
    // the pattern of the row before it.
    r.pattern = Sb.BreakPending && Sb.Row > 1 && !readied.empty() ? readied.back().pattern
                                                                  : Sb.OrderList[Sb.SongPosition];
    r.row = Sb.Row - 1;
    for (int c = 1; c <= Sb.ChannelCount; ++c)
      if (Sb.Channels[c].rowSample != 0) r.notes[c - 1] = NoteIndex(Sb.Channels[c].period);
    readied.push_back(r);
    readiedAt.push_back(platform::SecondsFromTicks(rig.machine->Now()));
  };
  if (SbLoadModule("SONG.MOD", 22) != 0) {
    ADD_FAILURE() << "the song does not load";
    return {};
  }
  note();
  SbStartPlaying();  // mixes the first row and readies the second
  note();
  int16_t sink[2048];
  for (int step = 0; step < 2'000'000 && readied.size() < rowCount + 1; ++step) {
    const uint16_t position = Sb.SongPosition, row = Sb.Row;
    rig.machine->AdvanceBy(platform::TicksFromSeconds(0.001));
    if (step % 64 == 0) {
      // Nobody listens: take the mixed output so it does not pile up.
      while (rig.machine->audio().Pull(sink, std::size(sink) / 2) > 0) {
      }
    }
    if (Sb.SongPosition != position || Sb.Row != row) note();
  }
  SbStopPlaying();
  SbFreeModule();
  for (size_t i = 0; i + 1 < readied.size(); ++i)
    readied[i].seconds = readiedAt[i + 1] - readiedAt[1];
  readied.resize(std::min(readied.size(), rowCount));
  return readied;
}

// The player's row against openmpt's, at the same speed and tempo.
double RowRatio(int speed, int tempo) {
  const int block = std::clamp((speed * 105 / 10) * (kMixRate / (tempo * 4)), 40, 4000);
  return (static_cast<double>(block) / kMixRate) / (speed * 2.5 / tempo);
}

// Compares the two plays; returns the worst time difference in seconds.
double Compare(const std::vector<uint8_t>& bytes) {
  const testkit::OpenMptPlay play = testkit::PlayThroughOpenMpt(bytes);
  const std::vector<RowStart>& theirs = play.rows;
  const int channels = play.channels;
  const auto ours = PlayThroughThePlayer(bytes, theirs.size());
  EXPECT_GT(ours.size(), 100u);
  EXPECT_EQ(ours.size(), theirs.size());
  int noteOffset = 0, notes = 0;
  double worst = 0, expected = 0;
  // The last row has no time of its own (see PlayThroughThePlayer).
  const size_t timed = std::min(ours.size(), theirs.size()) - 1;
  for (size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i) {
    const RowStart& a = ours[i];
    const RowStart& b = theirs[i];
    if (i > 0) {
      // A row is seen before its commands run, so the speed and tempo a row played at show at
      // the next one. openmpt times a 4-channel song's first tick at 125 BPM, before row 0's F
      // command (an 8-channel song's follows it).
      double duration = b.seconds - theirs[i - 1].seconds;
      if (i == 1 && channels == 4) duration += 2.5 / b.tempo - 2.5 / 125;
      expected += duration * RowRatio(b.speed, b.tempo);
    }
    EXPECT_EQ(a.pattern, b.pattern) << i;
    EXPECT_EQ(a.row, b.row) << i;
    if (a.pattern != b.pattern || a.row != b.row) break;
    if (i < timed) {
      // Rows are readied at 50 Hz ticks; openmpt's row changes are seen per 1 ms read; the card
      // takes a few samples' time to start each block (about 0.05% over a song).
      EXPECT_NEAR(a.seconds, expected, 0.022 + 0.001 * expected) << a.pattern << ":" << a.row;
      worst = std::max(worst, std::abs(a.seconds - expected));
    }
    for (int c = 0; c < kMaxChannels; ++c) {
      EXPECT_EQ(a.notes[c] >= 0, b.notes[c] >= 0) << a.pattern << ":" << a.row << " ch " << c;
      if (a.notes[c] < 0 || b.notes[c] < 0) continue;
      if (notes++ == 0) noteOffset = b.notes[c] - a.notes[c];
      EXPECT_EQ(b.notes[c] - a.notes[c], noteOffset) << a.pattern << ":" << a.row << " ch " << c;
    }
  }
  EXPECT_GT(notes, 50);
  // openmpt counts C-0 as 1, so period 856 is its C-4 (49); the player's note index for it is
  // 13, the first of its periods below 856.
  EXPECT_EQ(noteOffset, 36);
  return worst;
}

TEST(SbOracle, TestSongHasTheSameRowsTimesAndNotes) {
  const double worst = Compare(TestSong());
  testing::Test::RecordProperty("worst_time_difference_ms", std::to_string(worst * 1000));
}

class BuiltSongOnTheSoundBlaster : public testing::TestWithParam<BuiltSong> {};

TEST_P(BuiltSongOnTheSoundBlaster, HasTheSameRowsTimesAndNotes) {
  const auto bytes = ReadModuleBytes(GetParam().module);
  ASSERT_FALSE(bytes.empty()) << GetParam().module;
  const double worst = Compare(bytes);
  RecordProperty("worst_time_difference_ms", std::to_string(worst * 1000));
}

INSTANTIATE_TEST_SUITE_P(Songs, BuiltSongOnTheSoundBlaster, testing::ValuesIn(BuiltSongs()),
                         [](const testing::TestParamInfo<BuiltSong>& param_info) {
                           return BuiltSongName(param_info.param);
                         });

}  // namespace

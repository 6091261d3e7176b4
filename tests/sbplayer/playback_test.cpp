// A song played on the emulated machine in virtual time: the card's own stream holds the mixed
// rows in song order, the fade takes 32 rows, and stopping gives the timer back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "mod_fixture.h"
#include "platform/devices/pit.h"
#include "platform/devices/sound_blaster.h"
#include "platform/dos/dos.h"
#include "platform/pc.h"
#include "sbplayer/sb_dsp.h"
#include "sbplayer/sb_player.h"
#include "sbplayer/sb_sequencer.h"
#include "sbplayer/sb_state.h"
#include "sbplayer/sb_transfer.h"

using namespace sbplayer;

namespace {

using platform::SbModel;

// One pattern of 64 rows: channel 1 plays a steady full-scale sample at volume 3 x row, so
// every row has its own output byte; row 5 drops to speed 3, row 1 brings back speed 6.
testkit::ModSong RowMarkedSong() {
  testkit::ModSong mod;
  mod.samples = {{500, 0, 64, 0, 500}};
  mod.fill = 0x7F;
  for (int r = 1; r <= 64; ++r) mod.Cell(0, r - 1, 0, 1, 428, 0xC, static_cast<uint8_t>(3 * r));
  mod.Cell(0, 0, 1, 0, 0, 0xF, 6);
  mod.Cell(0, 4, 1, 0, 0, 0xF, 3);
  return mod;
}

uint8_t RowByte(int row) {
  const int sum = 0x8080 + ((255 * 3 * row) >> 6);
  return static_cast<uint8_t>(std::clamp((sum >> 2) - 0x2000, 0, 255));
}

// The stream the card must play from row 1: rows of the song in order, rows 1-64 then 1-8.
std::vector<uint8_t> ExpectedStream(bool stereo) {
  std::vector<uint8_t> stream;
  for (int i = 0; i < 72; ++i) {
    const int row = i % 64 + 1;
    const int samples = row <= 4 ? 2772 : 1364;
    for (int s = 0; s < samples; ++s) {
      stream.push_back(RowByte(row));
      if (stereo) stream.push_back(0x20);  // the right side has no channel playing
    }
  }
  return stream;
}

std::vector<uint8_t> WavData(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t i = 12; i + 8 <= file.size();) {
    uint32_t size;
    std::memcpy(&size, file.data() + i + 4, 4);
    if (std::memcmp(file.data() + i, "data", 4) == 0)
      return {file.begin() + i + 8, file.begin() + std::min(file.size(), i + 8 + size)};
    i += 8 + size;
  }
  return {};
}

// The stream as runs of equal bytes (value x count), for a readable failure message.
std::string Runs(const std::vector<uint8_t>& bytes, size_t stride) {
  std::string text;
  int shown = 0;
  for (size_t i = 0; i < bytes.size() && shown < 40;) {
    size_t j = i;
    while (j < bytes.size() && bytes[j] == bytes[i]) j += stride;
    text += std::to_string(bytes[i]) + "x" + std::to_string((j - i) / stride) + " ";
    i = j;
    ++shown;
  }
  return text;
}

// Runs of equal frames (by their first byte): (value, frames).
std::vector<std::pair<int, size_t>> FrameRuns(const std::vector<uint8_t>& bytes, size_t frame) {
  std::vector<std::pair<int, size_t>> runs;
  for (size_t i = 0; i + frame <= bytes.size(); i += frame) {
    if (runs.empty() || runs.back().first != bytes[i])
      runs.emplace_back(bytes[i], 1);
    else
      ++runs.back().second;
  }
  return runs;
}

void PlayFor(double seconds) {
  for (int ms = 0; ms < seconds * 1000; ms += 10) pc::DelayMs(10);
}

struct StreamCase {
  SbModel model;
  const char* name;
  bool stereo;
  bool heldSampleAfterFreshStart;
};

void PrintTo(const StreamCase& c, std::ostream* out) {
  *out << c.name;
}

// One model per test case: the player's state lives for the whole process, as on the PC.
class SbStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(SbStream, TheCardPlaysTheMixedRowsInSongOrder) {
  {
    const StreamCase& c = GetParam();
    testkit::TempFolder out;
    const std::string raw = (out.root() / "raw.wav").string();
    {
      sbtest::MachineRig rig(c.model, raw);
      rig.drive.Write("SONG.MOD", RowMarkedSong().Bytes());
      SbStartUp();
      ASSERT_TRUE(SbDetect());
      Sb.StereoOutput = c.stereo;
      ASSERT_EQ(SbLoadModule("SONG.MOD", 22), 0);
      SbStartPlaying();
      PlayFor(4.6 + 8 * 0.0614 + 0.3);
      SbStopPlaying();
      PlayFor(0.2);
    }
    const std::vector<uint8_t> played = WavData(raw);
    const std::vector<uint8_t> expected = ExpectedStream(c.stereo);
    const size_t frame = c.stereo ? 2 : 1;
    const auto start = std::search(played.begin(), played.end(), expected.begin(),
                                   expected.begin() + 2772 * frame);
    ASSERT_NE(start, played.end()) << "row 1 is not in the card's stream: " << Runs(played, frame);
    if (c.heldSampleAfterFreshStart) {
      // The 16's DSP runs on into its next auto-initialised block while the single-cycle DMA is
      // still being reprogrammed: after a block started with C6h it holds one sample. Every row
      // is still there, whole and in order.
      const auto playedRuns = FrameRuns({start, played.end()}, frame);
      const auto expectedRuns = FrameRuns(expected, frame);
      ASSERT_GE(playedRuns.size(), expectedRuns.size());
      for (size_t i = 0; i < expectedRuns.size() - 1; ++i) {
        EXPECT_EQ(playedRuns[i].first, expectedRuns[i].first) << "row " << i;
        EXPECT_GE(playedRuns[i].second, expectedRuns[i].second) << "row " << i;
        EXPECT_LE(playedRuns[i].second, expectedRuns[i].second + 1) << "row " << i;
      }
      return;
    }
    ASSERT_GE(static_cast<size_t>(played.end() - start), expected.size())
        << Runs(std::vector<uint8_t>(start, played.end()), frame);
    const auto mismatch = std::mismatch(expected.begin(), expected.end(), start);
    EXPECT_EQ(mismatch.first, expected.end())
        << "differs at byte " << (mismatch.first - expected.begin()) << "\n"
        << Runs(std::vector<uint8_t>(start, played.end()), frame);
  }
}

INSTANTIATE_TEST_SUITE_P(Models, SbStream,
                         ::testing::Values(StreamCase{SbModel::kSb2, "sb2", false, false},
                                           StreamCase{SbModel::kSbPro, "sbpro", true, false},
                                           StreamCase{SbModel::kSb16, "sb16mono", false, true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(SbPlayback, FadeStepsDownByTwoEachRowThenStopRestoresTheTimer) {
  sbtest::MachineRig rig(SbModel::kSb16);
  rig.drive.Write("SONG.MOD", RowMarkedSong().Bytes());
  SbStartUp();
  ASSERT_TRUE(SbDetect());
  const pc::InterruptHandler bios = pc::GetVector(8);
  ASSERT_EQ(SbLoadModule("SONG.MOD", 22), 0);
  SbStartPlaying();
  EXPECT_EQ(Sb.MasterVolume.load(), 64);
  EXPECT_EQ(rig.machine->pit().divisor(), 23863u);
  EXPECT_NE(pc::GetVector(8), bios);
  PlayFor(0.5);
  const uint16_t rowAtRequest = Sb.Row;
  Sb.FadeRequest = true;
  std::vector<int> seen{Sb.MasterVolume.load()};
  for (int polls = 0; polls < 1000 && Sb.MasterVolume.load() != 0; ++polls) {
    pc::DelayMs(5);
    if (Sb.MasterVolume.load() != seen.back()) seen.push_back(Sb.MasterVolume.load());
  }
  std::vector<int> expected;
  for (int v = 64; v >= 0; v -= 2) expected.push_back(v);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ((Sb.Row + 64 - rowAtRequest) % 64, 32);
  SbStopPlaying();
  EXPECT_EQ(rig.machine->pit().divisor(), 65536u);
  EXPECT_EQ(pc::GetVector(8), bios);
  const uint16_t rowAtStop = Sb.Row;
  PlayFor(0.5);
  EXPECT_EQ(Sb.Row, rowAtStop) << "no row advances once stopped";
  SbFreeModule();
  SbResetDsp();
  EXPECT_FALSE(rig.machine->FindDevice<platform::SoundBlaster>()->playing());
}

TEST(SbPlayback, LoadResultsAndTheExitHandler) {
  sbtest::MachineRig rig(SbModel::kSb16);
  std::vector<uint8_t> cut = RowMarkedSong().Bytes();
  cut.resize(900);  // less than its own samples
  rig.drive.Write("CUT.MOD", cut);
  static bool chained = false;
  pc::SetExitProc([] { chained = true; });
  SbStartUp();
  SbSetExitCleanup(1);
  ASSERT_TRUE(SbDetect());
  EXPECT_EQ(SbLoadModule("NOSUCH.MOD", 22), -1);
  EXPECT_EQ(Sb.MasterVolume.load(), 63);
  EXPECT_EQ(SbLoadModule("CUT.MOD", 22), -3);
  SbFreeModule();
  SbFreeModule();
  rig.drive.Write("SONG.MOD", RowMarkedSong().Bytes());
  ASSERT_EQ(SbLoadModule("SONG.MOD", 22), 0);
  SbStartPlaying();
  PlayFor(0.3);
  // The program ends while the song plays: the exit chain stops it, gives the line back and
  // passes on to the handler before it.
  rig.machine->dos().RunExitChain();
  EXPECT_TRUE(chained);
  EXPECT_EQ(rig.machine->pit().divisor(), 65536u);
  EXPECT_NE(pc::GetVector(5 + 8), &BlockEndInterrupt);
  EXPECT_EQ(pc::PortRead8(0x21) & 0x20, 0x20);
}

}  // namespace

namespace {

TEST(SbPlayback, ASongChangeOnThe16PlaysOnAfterTheDspReset) {
  sbtest::MachineRig rig(SbModel::kSb16);
  rig.drive.Write("SONG.MOD", RowMarkedSong().Bytes());
  SbStartUp();
  ASSERT_TRUE(SbDetect());
  ASSERT_EQ(SbLoadModule("SONG.MOD", 22), 0);
  SbStartPlaying();
  PlayFor(0.5);
  // What the music chooser does: stop, free, reset, load the next song and start it.
  SbStopPlaying();
  SbFreeModule();
  SbResetDsp();
  ASSERT_EQ(SbLoadModule("SONG.MOD", 22), 0);
  SbStartPlaying();
  PlayFor(1.0);
  EXPECT_GT(Sb.Row, 5) << "the rows of the new song go on";
  EXPECT_TRUE(rig.machine->FindDevice<platform::SoundBlaster>()->playing());
}

}  // namespace

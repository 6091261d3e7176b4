// The synthesiser's samples: sizes and loop points every player accepts, loops that join
// without a step, peaks where the instrument puts them, and the same bytes every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "assets/song/song_parser.h"
#include "assets/song/synth.h"

namespace qbx::song {
namespace {

InstrumentSpec ParsedInstrument(const std::string& definition) {
  const auto song = ParseSong(definition + "\npattern 0\norder 0\n");
  return song.instruments.at(0);
}

int MaxStep(const std::vector<int8_t>& data, size_t from, size_t to) {
  int step = 0;
  for (size_t i = from + 1; i < to; ++i) step = std::max(step, std::abs(data[i] - data[i - 1]));
  return step;
}

struct Instrument {
  const char* name;
  const char* definition;
};
void PrintTo(const Instrument& c, std::ostream* out) {
  *out << c.name;
}

class SynthesisedSample : public testing::TestWithParam<Instrument> {};

TEST_P(SynthesisedSample, FitsThePlayersAndLoopsWithoutAStep) {
  const InstrumentSpec instr = ParsedInstrument(GetParam().definition);
  const Sample s = Synthesise(instr);
  const size_t size = s.data.size();
  EXPECT_EQ(size % 2, 0u);
  EXPECT_LE(size, kMaxSampleBytes);
  EXPECT_EQ(s.loop_start % 2, 0u);
  EXPECT_EQ(s.loop_length % 2, 0u);
  EXPECT_GE(s.loop_length, 10u) << "a shorter loop counts as none on the Sound Blaster player";
  // The loop ends where the Sound Blaster mixer wraps, 20 bytes before the sample's end; those
  // 20 bytes repeat the loop's start.
  ASSERT_EQ(s.loop_start + s.loop_length + kLoopTail, size);
  for (uint32_t j = 0; j < kLoopTail; ++j) {
    EXPECT_EQ(s.data[s.loop_start + s.loop_length + j], s.data[s.loop_start + j]) << j;
  }
  const int peak = std::abs(*std::max_element(
      s.data.begin(), s.data.end(), [](int8_t a, int8_t b) { return std::abs(a) < std::abs(b); }));
  EXPECT_NEAR(peak, instr.amp, 1.0);
  EXPECT_EQ(s.data.front(), 0) << "a sound starts from silence";
  // Crossing from the loop's end to its start is no bigger a step than those inside the loop.
  const size_t end = s.loop_start + s.loop_length;
  const int seam = std::abs(s.data[s.loop_start] - s.data[end - 1]);
  EXPECT_LE(seam, std::max(1, MaxStep(s.data, s.loop_start, end)));
  EXPECT_LE(std::abs(s.data[s.loop_start]), std::max(2, MaxStep(s.data, s.loop_start, end)))
      << "the loop starts near a zero crossing";
  EXPECT_EQ(Synthesise(instr).data, s.data) << "the same instrument gives the same bytes";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SynthesisedSample,
    testing::Values(
        Instrument{"ChordPad",
                   "instrument 1 \"pad\" tone amp=40 cycle=64 loop=120 chord=8,10,12,15 "
                   "harmonics=1,0.4,0.2 chorus=0.7 attack=0.2 decay=0"},
        Instrument{"LeadWithVibrato",
                   "instrument 1 \"lead\" tone amp=52 cycle=32 loop=150 harmonics=1,0.1,0.2 "
                   "vibrato=2,6 attack=0.05 decay=0.6 sustain=0.5"},
        Instrument{"SharpBass",
                   "instrument 1 \"bass\" tone amp=66 cycle=64 loop=1 attack=0 decay=0"},
        Instrument{"Bell",
                   "instrument 1 \"bell\" tone amp=46 cycle=32 loop=0 decay=0.4 length=1.5"},
        Instrument{"Kick",
                   "instrument 1 \"kick\" kick amp=127 from=140 to=48 decay=0.1 length=0.35"},
        Instrument{"Hat", "instrument 1 \"hat\" noise amp=20 highpass=0.6 decay=0.03 length=0.15"}),
    [](const testing::TestParamInfo<Instrument>& param_info) {
      return std::string(param_info.param.name);
    });

TEST(Synthesiser, SoundsPlayedOnceFadeIntoASilentLoop) {
  for (const char* def : {"instrument 1 \"k\" kick amp=90 length=0.3",
                          "instrument 1 \"n\" noise amp=90 decay=2 length=0.2",
                          "instrument 1 \"t\" tone amp=90 loop=0 decay=4 length=0.5"}) {
    const Sample s = Synthesise(ParsedInstrument(def));
    EXPECT_EQ(s.loop_length, kSilentLoop) << def;
    for (size_t i = s.loop_start - 4; i < s.data.size(); ++i)
      EXPECT_EQ(s.data[i], 0) << def << " at " << i;
  }
}

TEST(Synthesiser, SilenceIsOnlyASilentLoop) {
  const Sample s = Synthesise(ParsedInstrument("instrument 1 \"rest\" silence"));
  EXPECT_EQ(s.data, std::vector<int8_t>(kSilentLoop + kLoopTail, 0));
  EXPECT_EQ(s.loop_start, 0u);
  EXPECT_EQ(s.loop_length, kSilentLoop);
}

TEST(Synthesiser, NoiseFollowsItsSeed) {
  const auto a = Synthesise(ParsedInstrument("instrument 1 \"n\" noise seed=3")).data;
  const auto b = Synthesise(ParsedInstrument("instrument 1 \"n\" noise seed=4")).data;
  EXPECT_NE(a, b);
  EXPECT_EQ(a, Synthesise(ParsedInstrument("instrument 1 \"n\" noise seed=3")).data);
}

TEST(Synthesiser, AToneHoldsItsPitch) {
  // A 32-byte cycle: the looped part repeats every 32 bytes.
  const Sample s =
      Synthesise(ParsedInstrument("instrument 1 \"t\" tone amp=100 cycle=32 loop=4 decay=0"));
  ASSERT_EQ(s.loop_length, 128u);
  for (uint32_t i = 0; i + 32 < s.loop_length; ++i) {
    EXPECT_EQ(s.data[s.loop_start + i], s.data[s.loop_start + i + 32]) << i;
  }
}

TEST(Synthesiser, RefusesInstrumentsItCannotMake) {
  struct Case {
    const char* definition;
    const char* reason;
  };
  for (const auto& c :
       {Case{"instrument 1 \"c\" tone loop=7 chord=4,5", "whole number"},
        Case{"instrument 1 \"big\" tone cycle=512 loop=200", "64 KB"},
        Case{"instrument 1 \"tiny\" tone cycle=8 loop=1", "10 bytes"},
        Case{"instrument 1 \"mute\" tone harmonics=0,0", "no audible"},
        Case{"instrument 1 \"high\" tone cycle=8 harmonics=0,0,0,1", "no audible"}}) {
    try {
      Synthesise(ParsedInstrument(c.definition));
      ADD_FAILURE() << c.definition << " was made";
    } catch (const SongError& error) {
      EXPECT_EQ(error.line, 1) << c.definition;
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace qbx::song

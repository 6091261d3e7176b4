// The synthesiser's samples: sizes and loop points every player accepts, loops that join
// without a step, peaks where the instrument puts them, and the same bytes every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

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
        Instrument{"Hat", "instrument 1 \"hat\" noise amp=20 highpass=0.6 decay=0.03 length=0.15"},
        Instrument{"StruckString",
                   "instrument 1 \"piano\" tone amp=100 cycle=64 loop=0 harmonics=1,0.5,0.3,0.2 "
                   "damping=1.3 decay=1 length=2"},
        Instrument{"ChipPulse",
                   "instrument 1 \"lead\" chip wave=pulse duty=0.25 amp=56 cycle=32 loop=4 "
                   "decay=0.15 sustain=0.7"},
        Instrument{"ChipTriangle",
                   "instrument 1 \"bass\" chip wave=triangle amp=88 cycle=64 loop=2 decay=0.1"},
        Instrument{"ChipSaw", "instrument 1 \"saw\" chip wave=saw amp=60 cycle=16 loop=1"},
        Instrument{"ChipArpeggio",
                   "instrument 1 \"arp\" chip wave=pulse duty=0.125 amp=40 cycle=32 loop=30 "
                   "chord=10,12,15 arpeggio=10 decay=0.25 sustain=0.6"},
        Instrument{"ChipOnce",
                   "instrument 1 \"blip\" chip wave=pulse amp=50 cycle=32 loop=0 length=0.2"},
        Instrument{"ChipNoise",
                   "instrument 1 \"snare\" noise amp=60 hold=3 highpass=0.25 length=0.2"}),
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

// Rising edges of a pulse wave between two bytes of a sample.
int RisingEdges(const std::vector<int8_t>& data, size_t from, size_t to) {
  int edges = 0;
  for (size_t i = from + 1; i < to; ++i) edges += data[i - 1] < 0 && data[i] >= 0;
  return edges;
}

TEST(Synthesiser, AChipArpeggioSoundsEachChordVoiceInTurnInWholeCycles) {
  // Root cycle 32 bytes, 8 root cycles a step: 256 bytes each of 8, 10 and 12 cycles (4:5:6).
  const Sample s = Synthesise(ParsedInstrument(
      "instrument 1 \"arp\" chip wave=pulse amp=60 cycle=32 loop=24 chord=4,5,6 arpeggio=8"));
  ASSERT_EQ(s.loop_length, 768u);
  ASSERT_EQ(s.loop_start % 768, 0u) << "the loop starts on a whole pass of the arpeggio";
  const int expected[] = {8, 10, 12};
  for (size_t step = 0; step < 3; ++step) {
    const size_t from = s.loop_start + 256 * step;
    // Each step starts high, on its first byte, so a step of n cycles has n - 1 rises inside it
    // and one more at the start of the next.
    EXPECT_EQ(RisingEdges(s.data, from, from + 256 + 1), expected[step]) << "step " << step;
  }
}

TEST(Synthesiser, DampingTakesTheUpperHarmonicsAwayFirst) {
  // How much a sound moves from byte to byte against its size: high for bright sounds.
  auto brightness = [](const std::vector<int8_t>& d, size_t from, size_t to) {
    double moves = 0, size = 1;
    for (size_t i = from + 1; i < to; ++i) {
      moves += std::abs(d[i] - d[i - 1]);
      size += std::abs(d[i]);
    }
    return moves / size;
  };
  const std::string tone =
      "instrument 1 \"p\" tone amp=100 cycle=64 loop=0 harmonics=1,0.6,0.4,0.3 decay=1 "
      "length=2 damping=";
  const auto plain = Synthesise(ParsedInstrument(tone + "0")).data;
  const auto struck = Synthesise(ParsedInstrument(tone + "2")).data;
  EXPECT_NEAR(brightness(struck, 0, 400), brightness(plain, 0, 400),
              0.1 * brightness(plain, 0, 400));
  EXPECT_LT(brightness(struck, 8000, 9000), 0.7 * brightness(plain, 8000, 9000));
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
        Case{"instrument 1 \"high\" tone cycle=8 harmonics=0,0,0,1", "no audible"},
        Case{"instrument 1 \"c\" chip loop=4 chord=4,5,6", "one note at a time"},
        Case{"instrument 1 \"c\" chip loop=12 chord=4,5,6 arpeggio=2", "arpeggio step"},
        Case{"instrument 1 \"c\" chip loop=10 chord=4,5,6 arpeggio=4", "whole passes"},
        Case{"instrument 1 \"c\" chip cycle=8 loop=1", "10 bytes"},
        Case{"instrument 1 \"c\" chip cycle=512 loop=200", "64 KB"}}) {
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

// Each answer to the sound question, on each card, through the menu to the exit: the default
// song is heard while the menu runs, it has faded by the time the program ends, and nothing is
// heard when no sound (or no card) is there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/integration/program_run.h"
#include "tests/integration/wav_levels.h"

namespace {

struct SoundCase {
  const char* name;
  const char* answer;
  std::vector<std::string> options;
  bool heard;
};
void PrintTo(const SoundCase& c, std::ostream* out) {
  *out << c.name;
}

const char* const kBanner =
    "Thanks for using Quillbox!\nYour letters keep every key stroke you typed.";

// About five seconds in the menu at 70 frames a second, then the exit.
std::string MenuThenExit(const char* answer) {
  return std::string("key ") + answer + "\nwait 60\nkey Space\nwait 250\n" + ExitFromMenu();
}

class SoundChoice : public IntegrationRun, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundChoice, SongPlaysInTheMenuAndFadesAtTheExit) {
  const SoundCase& c = GetParam();
  std::vector<std::string> options = c.options;
  options.insert(options.end(), {"--audio-out", (Work() / "mixed.wav").string()});
  const ProgramRun result = Run(MenuThenExit(c.answer), options);
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find(kBanner), std::string::npos) << result.output;

  const WavLevels wav = ReadWav(Work() / "mixed.wav");
  ASSERT_EQ(wav.rate, 44100);
  ASSERT_GT(wav.Seconds(), 4.0);
  if (!c.heard) {
    EXPECT_EQ(wav.Peak(), 0);
    return;
  }
  const double playing = wav.Rms(1.5, 3.5);
  EXPECT_GT(playing, 60.0) << "the song is not heard in the menu";
  EXPECT_LT(wav.Rms(-0.25, -0.0001), playing / 3) << "the song did not fade at the exit";
  EXPECT_LT(wav.Peak(), 32767) << "the mixed output clips";
}

INSTANTIATE_TEST_SUITE_P(
    Cards, SoundChoice,
    ::testing::Values(SoundCase{"SoundBlaster2", "S", {"--sb-card", "sb2"}, true},
                      SoundCase{"SoundBlasterPro", "S", {"--sb-card", "sbpro"}, true},
                      SoundCase{"SoundBlaster16", "s", {"--sb-card", "sb16"}, true},
                      SoundCase{"UltraSound", "G", {}, true}, SoundCase{"NoSound", "N", {}, false},
                      SoundCase{"SoundBlasterMissing", "S", {"--sb-card", "none"}, false},
                      SoundCase{"UltraSoundMissing", "g", {"--gus-card", "none"}, false}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace

namespace {

// The card's port and interrupt line, set by options, are found by the player's detection and
// carry the song: the report names them and the music goes on until the exit.
struct WiringCase {
  const char* name;
  std::vector<std::string> options;
  const char* report;
};
void PrintTo(const WiringCase& c, std::ostream* out) {
  *out << c.name;
}

class SoundBlasterWiring : public IntegrationRun,
                           public ::testing::WithParamInterface<WiringCase> {};

TEST_P(SoundBlasterWiring, DetectionFindsTheCardAndTheSongKeepsPlaying) {
  const WiringCase& c = GetParam();
  std::vector<std::string> options = c.options;
  options.insert(options.end(), {"--audio-out", (Work() / "mixed.wav").string()});
  const ProgramRun result = Run(MenuThenExit("S"), options);
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find(c.report), std::string::npos) << result.output;
  const WavLevels wav = ReadWav(Work() / "mixed.wav");
  // Late in the menu: block-end interrupts that never arrive would have stopped the song.
  EXPECT_GT(wav.Rms(3.0, 4.0), 30.0) << "the song stopped";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SoundBlasterWiring,
    ::testing::Values(
        WiringCase{"Irq2", {"--sb-irq", "2"}, "Soundkaart op base 220h met IRQ 2 h gevonden."},
        WiringCase{"Irq3", {"--sb-irq", "3"}, "Soundkaart op base 220h met IRQ 3 h gevonden."},
        WiringCase{"Irq7Port280",
                   {"--sb-irq", "7", "--sb-port", "280", "--sb-card", "sb2"},
                   "Soundkaart op base 280h met IRQ 7 h gevonden."},
        WiringCase{"Port260Pro",
                   {"--sb-port", "260", "--sb-card", "sbpro"},
                   "Soundkaart op base 260h met IRQ 5 h gevonden."}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace

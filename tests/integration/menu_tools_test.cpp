// The menu tools across the players and the screens: the DOS shell and the music chooser.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/integration/program_run.h"
#include "tests/integration/wav_levels.h"

namespace fs = std::filesystem;

namespace {

const char* const kSbStart = "key S\nwait 60\nkey Space\nwait 100\n";
const char* const kGusStart = "key G\nwait 60\nkey Space\nwait 100\n";

// Pixels of two dumps' visible screens that differ where neither shows a star colour.
size_t ScreenDifferences(const MachineDump& a, const MachineDump& b) {
  size_t n = 0;
  for (size_t i = 0; i < 256000 && i < a.video.size() && i < b.video.size(); ++i) {
    const bool star =
        (a.video[i] >= 216 && a.video[i] <= 248) || (b.video[i] >= 216 && b.video[i] <= 248);
    if (!star && a.video[i] != b.video[i]) ++n;
  }
  return n;
}

using DosShell = IntegrationRun;

TEST_F(DosShell, RunsTheInterpreterInTheDriveRootAndComesBackToTheSameMenu) {
  const fs::path marker = Work() / "ran.txt";
  const fs::path shell = Work() / "shell.sh";
  std::ofstream(shell) << "#!/bin/sh\npwd > '" << marker.string() << "'\necho \"$#\" >> '"
                       << marker.string() << "'\n";
  fs::permissions(shell, fs::perms::owner_all);
  const std::string script = std::string(kSbStart) + "dump " + (Work() / "before").string() + "\n" +
                             MenuDownTo(6) + "key Enter\nwait 60\ndump " +
                             (Work() / "after").string() + "\n" + ExitFromMenu();
  const ProgramRun result =
      Run(script, {"--sb-card", "sb16", "--env", "COMSPEC=" + shell.string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;

  const auto ran = ReadWorkFile("ran.txt");
  const std::string text(ran.begin(), ran.end());
  EXPECT_EQ(text, fs::canonical(Drive()).string() + "\n0\n") << "the interpreter did not run "
                                                                "in the drive root, bare";

  const MachineDump before = ReadDump(Work() / "before");
  const MachineDump after = ReadDump(Work() / "after");
  ASSERT_FALSE(before.video.empty());
  ASSERT_FALSE(after.video.empty());
  EXPECT_EQ(ScreenDifferences(before, after), 0u);
  for (size_t entry = 0; entry < 256; ++entry) {
    if (entry == 200) continue;  // the glow pulses
    for (size_t c = 0; c < 3; ++c)
      EXPECT_EQ(before.dac[3 * entry + c], after.dac[3 * entry + c]) << "DAC entry " << entry;
  }
}

enum class Heard { kYes, kNo, kEither };

struct MusicCase {
  const char* name;
  const char* start;
  std::vector<std::string> options;
  const char* content;  // "song": the default song under another name; "noise"; "cut"
  Heard heard;
};
void PrintTo(const MusicCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<uint8_t> Content(const std::string& kind, const fs::path& song) {
  std::ifstream in(song, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (kind == "cut") bytes.resize(std::min<size_t>(bytes.size(), 1300));
  if (kind == "noise") {
    uint32_t x = 12345;
    for (auto& b : bytes) {
      x = x * 1103515245u + 12345u;
      b = static_cast<uint8_t>(x >> 24);
    }
  }
  return bytes;
}

class ChangeMusic : public IntegrationRun, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(ChangeMusic, ChosenFileReplacesTheSongAndTheExitStillEnds) {
  const MusicCase& c = GetParam();
  WriteDriveFile("NEW.MOD", Content(c.content, Drive() / "Datamod.QBX"));
  std::vector<std::string> options = c.options;
  options.insert(options.end(), {"--audio-out", (Work() / "mixed.wav").string()});
  // The chooser lists only NEW.MOD: Enter takes it.
  const std::string script = std::string(c.start) + MenuDownTo(4) +
                             "key Enter\nwait 20\nkey Enter\nwait 250\n" + ExitFromMenu();
  const ProgramRun result = Run(script, options);
  ASSERT_EQ(result.exitCode, 0) << result.output;

  const WavLevels wav = ReadWav(Work() / "mixed.wav");
  ASSERT_GT(wav.Seconds(), 6.0);
  EXPECT_GT(wav.Rms(1.5, 2.5), 60.0) << "the default song is not heard before the change";
  const double after = wav.Rms(4.5, 6.0);
  if (c.heard == Heard::kYes) {
    EXPECT_GT(after, 60.0) << "the new song is not heard";
  } else if (c.heard == Heard::kNo) {
    EXPECT_LT(after, 5.0) << "a song that failed to load is heard";
  }
  EXPECT_LT(wav.Peak(), 32767);
}

INSTANTIATE_TEST_SUITE_P(
    Players, ChangeMusic,
    ::testing::Values(
        MusicCase{"SoundBlasterSong", kSbStart, {"--sb-card", "sbpro"}, "song", Heard::kYes},
        MusicCase{"SoundBlaster16Song", kSbStart, {"--sb-card", "sb16"}, "song", Heard::kYes},
        MusicCase{"SoundBlasterNoise", kSbStart, {"--sb-card", "sb16"}, "noise", Heard::kNo},
        MusicCase{"SoundBlasterCut", kSbStart, {"--sb-card", "sb2"}, "cut", Heard::kEither},
        MusicCase{"UltraSoundSong", kGusStart, {}, "song", Heard::kYes},
        MusicCase{"UltraSoundNoise", kGusStart, {}, "noise", Heard::kNo},
        MusicCase{"UltraSoundCut", kGusStart, {}, "cut", Heard::kEither}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace

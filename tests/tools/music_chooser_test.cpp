// "Change Music" in the whole program, run headless: the old song is a low square tone, the new
// one a high square tone, so the mixed output tells at every moment which song is playing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/square_song.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFramesPerSecond = 70;
constexpr int kAudioRate = 44100;

const std::vector<uint8_t> kOldSong = SquareSong({{0, 32, 428}});  // about 260 Hz
const std::vector<uint8_t> kNewSong = SquareSong({{0, 8, 214}});   // about 2070 Hz
// High for the first 8 rows (about 0.96 s at speed 6), low for the other 56.
const std::vector<uint8_t> kHighThenLow = SquareSong({{0, 8, 214}, {8, 32, 428}});

class MusicChooserRun : public ProgramRunTest {
 protected:
  MusicChooserRun() : ProgramRunTest("qbx_music") {}

  void SetUp() override {
    ProgramRunTest::SetUp();
    WriteDriveFile("Datamod.QBX", kOldSong);
  }

  ProgramRun Start(const std::string& script, int maxFrames, const std::string& card = "sb16") {
    std::vector<std::string> args = ProgramArguments(script, maxFrames);
    args.push_back("--audio-out");
    args.push_back((work_ / "audio.wav").string());
    args.push_back("--sb-card");
    args.push_back(card);
    return RunProgram(std::move(args));
  }
};

struct Tone {
  double hz = 0;
  double rms = 0;
};

// The dominant pitch of a square tone between two script frames, from its zero crossings.
Tone ToneBetween(const std::vector<int32_t>& audio, int firstFrame, int endFrame) {
  const size_t first = static_cast<size_t>(firstFrame) * kAudioRate / kFramesPerSecond;
  const size_t end = static_cast<size_t>(endFrame) * kAudioRate / kFramesPerSecond;
  if (end > audio.size() || end <= first + 1) return {};
  double mean = 0;
  for (size_t i = first; i < end; ++i) mean += audio[i];
  mean /= static_cast<double>(end - first);
  double power = 0;
  int crossings = 0;
  for (size_t i = first; i < end; ++i) {
    power += (audio[i] - mean) * (audio[i] - mean);
    if (i > first && (audio[i - 1] < mean) != (audio[i] < mean)) ++crossings;
  }
  const double seconds = static_cast<double>(end - first) / kAudioRate;
  return {crossings / 2.0 / seconds, std::sqrt(power / static_cast<double>(end - first))};
}

bool IsOldSong(const Tone& t) {
  return t.rms > 200 && t.hz > 200 && t.hz < 330;
}
bool IsNewSong(const Tone& t) {
  return t.rms > 200 && t.hz > 1800 && t.hz < 2400;
}

// The title "+ Menu +" stands on row 7 in colour 215; the browser's title there is colour 211.
bool ShowsMenu(const std::vector<uint8_t>& dump) {
  if (dump.size() < 640 * 400) return false;
  int ink = 0;
  for (int y = 112; y < 128; ++y)
    for (int x = 280; x < 344; ++x) ink += dump[640 * y + x] == 215;
  return ink > 0;
}
bool ShowsBrowserWithEntry(const std::vector<uint8_t>& dump) {
  if (dump.size() < 640 * 400) return false;
  int title = 0, entry = 0;
  for (int y = 112; y < 128; ++y)
    for (int x = 8; x < 200; ++x) title += dump[640 * y + x] == 211;
  for (int y = 144; y < 160; ++y)
    for (int x = 32; x < 128; ++x) entry += dump[640 * y + x] == 209;
  return title > 0 && entry > 0;
}

// Frames of the script below: the menu is up by frame 153, the browser opens at 158, the choice
// is made at 198, the menu is looked at again menuWait frames later.
constexpr int kChoiceFrame = 198;
constexpr int kMenuWait = 150;
std::string Script(char device, const std::string& inBrowser, int menuWait,
                   const std::string& dump) {
  return std::string("key ") + device +
         "\nwait 3\nkey Space\nwait 150\n"
         "key Down\nkey Down\nkey Down\nwait 5\nkey Enter\nwait 40\n" +
         inBrowser + "\nwait " + std::to_string(menuWait) + "\n" + dump +
         "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nwait 10\nkey Enter\n";
}

struct ChangeCase {
  const char* name;
  char device;
  const char* browserKey;
  const char* file;  // what stands on the drive as NEW.MOD
  enum { kOld, kNew, kSilent } after;
  int menuWait = kMenuWait;
  const char* card = "sb16";
};
void PrintTo(const ChangeCase& c, std::ostream* out) {
  *out << c.name;
}

class ChangeMusic : public MusicChooserRun, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeMusic, TheChosenSongReplacesTheOldOneAndTheMenuReturns) {
  if (!fs::exists(drive_ / "Datafile.qbx")) GTEST_SKIP() << "no Datafile.qbx built";
  const ChangeCase& c = GetParam();
  const std::string file = c.file;
  if (file == "song") WriteDriveFile("NEW.MOD", kNewSong);
  if (file == "text") WriteDriveFile("NEW.MOD", std::vector<uint8_t>(3000, 'x'));
  if (file == "short")
    WriteDriveFile("NEW.MOD", std::vector<uint8_t>(kNewSong.begin(), kNewSong.begin() + 1100));
  if (file == "empty") WriteDriveFile("NEW.MOD", {});

  const ProgramRun run =
      Start(Script(c.device, c.browserKey, c.menuWait, DumpLine("menu.bin")), 3000, c.card);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(ShowsMenu(Dump("menu.bin")));

  const std::vector<int32_t> audio = MixedAudio();
  const Tone before = ToneBetween(audio, 100, 150);
  EXPECT_TRUE(IsOldSong(before)) << before.hz << " Hz, rms " << before.rms;
  // The UltraSound fades the old song out first; a failed load has had its time by then.
  const Tone after = ToneBetween(audio, kChoiceFrame + 100, kChoiceFrame + c.menuWait);
  switch (c.after) {
    case ChangeCase::kOld:
      EXPECT_TRUE(IsOldSong(after)) << after.hz << " Hz, rms " << after.rms;
      break;
    case ChangeCase::kNew:
      EXPECT_TRUE(IsNewSong(after)) << after.hz << " Hz, rms " << after.rms;
      break;
    case ChangeCase::kSilent:
      EXPECT_LT(after.rms, 20) << after.hz << " Hz";
      break;
  }
}

// A file of text is taken by the UltraSound loader for a song of the old 15-sample kind; its
// samples are flat, and writing them into the card takes some seconds.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeMusic,
    ::testing::Values(
        ChangeCase{"UltraSoundNewSong", 'G', "key Enter", "song", ChangeCase::kNew},
        ChangeCase{"UltraSoundEscKeepsOld", 'G', "key Esc", "song", ChangeCase::kOld},
        ChangeCase{"UltraSoundNotAModule", 'G', "key Enter", "text", ChangeCase::kSilent, 700},
        ChangeCase{"UltraSoundCutShort", 'G', "key Enter", "short", ChangeCase::kSilent},
        ChangeCase{"UltraSoundEmptyFile", 'G', "key Enter", "empty", ChangeCase::kSilent},
        ChangeCase{"SoundBlasterProNewSong", 'S', "key Enter", "song", ChangeCase::kNew, kMenuWait,
                   "sbpro"},
        ChangeCase{"SoundBlaster2NewSong", 'S', "key Enter", "song", ChangeCase::kNew, kMenuWait,
                   "sb2"},
        ChangeCase{"SoundBlasterEscKeepsOld", 'S', "key Esc", "song", ChangeCase::kOld},
        ChangeCase{"SoundBlasterNotAModule", 'S', "key Enter", "text", ChangeCase::kSilent},
        ChangeCase{"SoundBlasterCutShort", 'S', "key Enter", "short", ChangeCase::kSilent},
        ChangeCase{"SoundBlasterEmptyFile", 'S', "key Enter", "empty", ChangeCase::kSilent}),
    [](const auto& param) { return std::string(param.param.name); });

// On the SB16 the first block after the change's DSP reset must start a new auto-initialised
// transfer: the reset ended the old one, so "continue" would leave the card silent.
INSTANTIATE_TEST_SUITE_P(Sb16AfterReset, ChangeMusic,
                         ::testing::Values(ChangeCase{"SoundBlaster16NewSong", 'S', "key Enter",
                                                      "song", ChangeCase::kNew}),
                         [](const auto& param) { return std::string(param.param.name); });

struct AgainCase {
  const char* name;
  char device;
  const char* card;
  int firstFrame;  // after the choice: the UltraSound fades the old song out first
};
void PrintTo(const AgainCase& c, std::ostream* out) {
  *out << c.name;
}

class SameSongAgain : public MusicChooserRun, public ::testing::WithParamInterface<AgainCase> {};

TEST_P(SameSongAgain, RestartsItFromTheBeginning) {
  if (!fs::exists(drive_ / "Datafile.qbx")) GTEST_SKIP() << "no Datafile.qbx built";
  const AgainCase& c = GetParam();
  WriteDriveFile("Datamod.QBX", kHighThenLow);
  WriteDriveFile("NEW.MOD", kHighThenLow);
  const ProgramRun run =
      Start(Script(c.device, "key Enter", kMenuWait, DumpLine("menu.bin")), 3000, c.card);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<int32_t> audio = MixedAudio();
  const Tone before = ToneBetween(audio, 150, kChoiceFrame);
  EXPECT_TRUE(IsOldSong(before)) << "the low part: " << before.hz << " Hz, rms " << before.rms;
  const Tone after =
      ToneBetween(audio, kChoiceFrame + c.firstFrame, kChoiceFrame + c.firstFrame + 50);
  EXPECT_TRUE(IsNewSong(after)) << "the high start: " << after.hz << " Hz, rms " << after.rms;
}

INSTANTIATE_TEST_SUITE_P(Cards, SameSongAgain,
                         ::testing::Values(AgainCase{"UltraSound", 'G', "sb16", 50},
                                           AgainCase{"SoundBlasterPro", 'S', "sbpro", 10}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(MusicChooserRun, WithoutSoundTheBrowserOpensAndEnterReturnsToTheMenu) {
  if (!fs::exists(drive_ / "Datafile.qbx")) GTEST_SKIP() << "no Datafile.qbx built";
  WriteDriveFile("NEW.MOD", kNewSong);
  const ProgramRun run = Start(
      Script('N', DumpLine("browser.bin") + "key Enter", kMenuWait, DumpLine("menu.bin")), 2000);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(ShowsBrowserWithEntry(Dump("browser.bin")));
  EXPECT_TRUE(ShowsMenu(Dump("menu.bin")));
  const Tone all = ToneBetween(MixedAudio(), 0, kChoiceFrame + kMenuWait);
  EXPECT_LT(all.rms, 20);
}

}  // namespace

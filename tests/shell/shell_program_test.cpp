// The program's text phase, menu and shutdown, driven by key scripts on a headless machine.
#include <gtest/gtest.h>
#include <ostream>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/devices/dac.h"
#include "platform/devices/video.h"
#include "sbplayer/sb_player.h"
#include "sbplayer/sb_state.h"
#include "screen/screen.h"
#include "shell/shell_program.h"
#include "shell/shell_state.h"
#include "tests/shell/scripted_machine.h"
#include "tests/support/temp_folder.h"

using namespace sbplayer;
using namespace screen;
using namespace shell;

namespace {
namespace fs = std::filesystem;
using platform::Key;

const std::string kWindowsLines =
    "Oops... Sorry dude(tte), I have detected Windows in memory...\r\n"
    "The program is gonna run really slow you know ! Do you really want to continue ? (y/n)\r\n";
const std::string kSecondQuestion =
    "\r\nBut, like.., Quillbox may crash and you may loose precious data.\r\n"
    "And Windows may not be able to cope and stuff.\r\n"
    "Are you absolutely, positively, super-really sure of it? (y/n)\r\n";
const std::string kNaaah = "\r\nNaaaah!!! Windows sux! Reboot in wonderfull dos !\r\n";
const std::string kLucky = "Oh yes! You have not loaded up Windows. You are one lucky guy!\r\n";
const std::string kSoundQuestion =
    "What sound do you have ? SoundBlaster, GUS or NoSound ? (S,G,N)\r\n";
const std::string kPressSpace = "Press spazzz\r\n";
// These machines' drive is the current folder, which holds no data file.
const std::string kNoDataFile = "Datafile.qbx is not in " + fs::current_path().string() +
                                ": fonts and pictures will be blank\r\n";
const std::string kBanner =
    "Thanks for using Quillbox!\r\nYour letters keep every key stroke you typed.\r\n";

platform::MachineConfig UnderWindows() {
  platform::MachineConfig config = QuietHeadless();
  config.windowsAl = 0x03;
  return config;
}

struct DialogueCase {
  const char* name;
  std::deque<ScriptStep> keys;
  std::string transcript;
};
void PrintTo(const DialogueCase& c, std::ostream* out) {
  *out << c.name;
}

class WindowsDialogue : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(WindowsDialogue, EndsTheProgramAfterTheRightLines) {
  ScriptedMachine run(GetParam().keys, UnderWindows());
  ScreenStartUp();
  EXPECT_FALSE(RunTextPhase());
  EXPECT_EQ(run.transcript(), GetParam().transcript);
  EXPECT_EQ(run.backend().stepsLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, WindowsDialogue,
    ::testing::Values(
        DialogueCase{"No", {'x', Key::kEnter, 'n'}, kNoDataFile + kWindowsLines},
        DialogueCase{"YesNo", {'Y', 'q', 'N'}, kNoDataFile + kWindowsLines + kSecondQuestion},
        DialogueCase{
            "YesYes", {'y', ' ', 'y'}, kNoDataFile + kWindowsLines + kSecondQuestion + kNaaah}),
    [](const auto& test) { return std::string(test.param.name); });

struct SoundCase {
  const char* name;
  std::deque<ScriptStep> keys;
  music::Device device;
  std::string says = "";  // a line the answer's set-up writes
};
void PrintTo(const SoundCase& c, std::ostream* out) {
  *out << c.name;
}

class SoundQuestion : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundQuestion, TakesOnlyTheOfferedLettersThenWaitsForSpace) {
  ScriptedMachine run(GetParam().keys);
  ScreenStartUp();
  EXPECT_TRUE(RunTextPhase());
  EXPECT_EQ(SoundDevice, GetParam().device);
  EXPECT_EQ(run.backend().stepsLeft(), 0u);
  const std::string text = run.transcript();
  EXPECT_EQ(text.substr(0, kNoDataFile.size() + kLucky.size() + kSoundQuestion.size()),
            kNoDataFile + kLucky + kSoundQuestion);
  EXPECT_EQ(text.substr(text.size() - kPressSpace.size()), kPressSpace);
  EXPECT_NE(text.find(GetParam().says), std::string::npos) << text;
}

// No card is installed: a choice of a card that is not there says so and goes on without sound.
INSTANTIATE_TEST_SUITE_P(
    Choices, SoundQuestion,
    ::testing::Values(
        SoundCase{"NoSound", {'x', 'y', 'n', 'a', Key::kEnter, ' '}, music::Device::kNone},
        SoundCase{"UpperNoSound", {'N', ' '}, music::Device::kNone},
        SoundCase{"SoundBlasterWithoutCard",
                  {'s', ' '},
                  music::Device::kNone,
                  "No Sound Blaster found at 200h-280h: no music this time.\r\n"},
        SoundCase{"UltraSoundWithoutCard",
                  {Key::kF1, 'G', 'x', ' '},
                  music::Device::kNone,
                  "No UltraSound found at 220h: no music this time.\r\n"}),
    [](const auto& test) { return std::string(test.param.name); });

// Pixels of the menu bar band of entry k (1-7) that show colour 200.
int BarPixels(platform::Machine& machine, int entry) {
  int count = 0;
  for (int y = 16 * (entry + 11); y < 16 * (entry + 12); ++y)
    for (int x = 232; x <= 408; ++x) count += machine.video().memory()[640 * y + x] == 200;
  return count;
}

TEST(MainMenu, ArrowsStopAtTheEndsAndExitProgramEndsWithTheBanner) {
  std::deque<ScriptStep> keys = {'n', ' ', Key::kUp};
  for (int k = 0; k < 8; ++k) keys.push_back(Key::kDown);
  keys.insert(keys.end(), {Key::kF5, Key::kUp, 'x', Key::kKp2, Key::kEnter});
  ScriptedMachine run(keys);
  QuillboxProgram();
  EXPECT_EQ(run.backend().stepsLeft(), 0u);
  EXPECT_EQ(MenuSelection, 7);
  EXPECT_TRUE(QuitRequested);
  const std::string text = run.transcript();
  ASSERT_GE(text.size(), kBanner.size());
  EXPECT_EQ(text.substr(text.size() - kBanner.size()), kBanner);
  EXPECT_EQ(run.machine().video().mode(), platform::VideoMode::kText);
  // The last menu screen is still in video memory: only entry 7 carries the bar.
  for (int entry = 1; entry <= 6; ++entry) EXPECT_EQ(BarPixels(run.machine(), entry), 0) << entry;
  EXPECT_GT(BarPixels(run.machine(), 7), 16 * 177 / 2);
  EXPECT_EQ(PictureBuffer, nullptr);
  EXPECT_EQ(DirectoryList, nullptr);
}

TEST(MainMenu, KeypadArrowsAndKeypadEnterWork) {
  std::deque<ScriptStep> keys = {'n', ' '};
  for (int k = 0; k < 6; ++k) keys.push_back(Key::kKp2);  // keypad Down, NumLock off
  keys.push_back(Key::kKpEnter);
  ScriptedMachine run(keys);
  QuillboxProgram();
  EXPECT_EQ(MenuSelection, 7);
  EXPECT_EQ(run.backend().stepsLeft(), 0u);
}

TEST(MainMenu, AfterAnEntryReturnsTheMenuIsRebuiltOnEntryOne) {
  int barOnEntryOne = 0, barOnEntryFour = -1;
  int selection = 0;
  std::deque<ScriptStep> keys = {
      'n',        ' ',         Key::kDown, Key::kDown,
      Key::kDown, Key::kEnter, Key::kEsc};  // "Change Music", left at once with Esc
  keys.push_back(ScriptProbe([&](platform::Machine& machine) {
    if (MenuSelection != 1) return false;  // still in the browser
    selection = MenuSelection;
    barOnEntryOne = BarPixels(machine, 1);
    barOnEntryFour = BarPixels(machine, 4);
    return true;
  }));
  for (int k = 0; k < 6; ++k) keys.push_back(Key::kDown);
  keys.push_back(Key::kEnter);
  ScriptedMachine run(keys);
  QuillboxProgram();
  EXPECT_EQ(selection, 1);
  EXPECT_GT(barOnEntryOne, 0);
  EXPECT_EQ(barOnEntryFour, 0);
  EXPECT_EQ(run.backend().stepsLeft(), 0u);
}

TEST(MainMenu, FixedPaletteEntriesAfterTheSwitchToGraphics) {
  ScriptedMachine run({});
  SoundDevice = music::Device::kNone;
  ASSERT_TRUE(RunGraphicsPhase());
  const platform::Dac& dac = run.machine().dac();
  const auto& vga = platform::DefaultVgaPalette();
  for (int n = 1; n < 16; ++n)
    for (int rgb = 0; rgb < 3; ++rgb) EXPECT_EQ(dac.component(200 + n, rgb), vga[3 * n + rgb]) << n;
  EXPECT_EQ(dac.component(200, 0), 10);
  EXPECT_EQ(dac.component(200, 1), 0);
  EXPECT_EQ(dac.component(200, 2), 10);
  const uint8_t gold[7][3] = {{60, 60, 40}, {52, 52, 32}, {48, 44, 24}, {40, 36, 16},
                              {36, 28, 8},  {28, 20, 4},  {7, 5, 0}};
  for (int e = 0; e < 7; ++e)
    for (int rgb = 0; rgb < 3; ++rgb) EXPECT_EQ(dac.component(249 + e, rgb), gold[e][rgb]) << e;
  EXPECT_NE(PictureBuffer, nullptr);
  EXPECT_NE(DirectoryList, nullptr);
  ShutDown();
}

// A failed Sound Blaster song load: its messages in colour 209, a space, and the end. The data
// file's glyphs are solid, so a drawn text shows as filled cells.
struct SongFailureCase {
  const char* name;
  bool songFilePresent;
  bool fileNotFoundLine;
};
void PrintTo(const SongFailureCase& c, std::ostream* out) {
  *out << c.name;
}

class SongLoadFailure : public ::testing::TestWithParam<SongFailureCase> {
 protected:
  SongLoadFailure() {
    std::ofstream(drive_ / "Datafile.qbx", std::ios::binary) << std::string(211456, '\xFF');
    if (GetParam().songFilePresent)
      std::ofstream(drive_ / "Datamod.QBX", std::ios::binary) << std::string(100, 'x');
  }
  testkit::TempFolder folder_{"qbx_song"};
  const fs::path drive_ = folder_.root();
};

// True when every pixel of text cells col..col+count-1 of the row shows colour.
bool CellsFilled(platform::Machine& machine, int col, int row, int count, uint8_t colour) {
  for (int y = 16 * row; y < 16 * row + 16; ++y)
    for (int x = 8 * col; x < 8 * (col + count); ++x)
      if (machine.video().memory()[640 * y + x] != colour) return false;
  return true;
}

TEST_P(SongLoadFailure, ShowsTheMessagesWaitsForSpaceAndEnds) {
  platform::MachineConfig config = QuietHeadless();
  config.sbModel = platform::SbModel::kSb16;
  config.driveC = drive_.string();
  bool row1 = false, row2 = false, row2Empty = false, row3Empty = false;
  std::deque<ScriptStep> keys = {'s', ' '};
  keys.push_back(ScriptProbe([&](platform::Machine& machine) {
    if (!CellsFilled(machine, 1, 4, 11, 209)) return false;  // "Press Spazz"
    row1 = CellsFilled(machine, 1, 1, 19, 209);              // "Error loading song!"
    row2 = CellsFilled(machine, 1, 2, 15, 209);              // "File Not Found!"
    row2Empty = CellsFilled(machine, 0, 2, 80, 0);
    row3Empty = CellsFilled(machine, 0, 3, 80, 0);
    return true;
  }));
  keys.insert(keys.end(), {Key::kEnter, 'x', ' '});
  ScriptedMachine run(keys, config);
  QuillboxProgram();
  EXPECT_TRUE(row1);
  EXPECT_EQ(row2, GetParam().fileNotFoundLine);
  EXPECT_EQ(row2Empty, !GetParam().fileNotFoundLine);
  EXPECT_TRUE(row3Empty);
  EXPECT_EQ(run.backend().stepsLeft(), 0u);
  EXPECT_EQ(run.machine().video().mode(), platform::VideoMode::kText);
  EXPECT_EQ(run.transcript().find("Thanks for using Quillbox!"), std::string::npos);
  EXPECT_EQ(PictureBuffer, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Songs, SongLoadFailure,
                         ::testing::Values(SongFailureCase{"Missing", false, true},
                                           SongFailureCase{"NotAModule", true, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ShutDown, FadeWaitEndsWhenTheVolumeStandsStill) {
  ScriptedMachine run({});
  ASSERT_TRUE(RunGraphicsPhase());
  SoundDevice = music::Device::kSoundBlaster;
  Sb.MasterVolume = 40;  // no song runs, so nothing lowers it
  const platform::Tick start = run.machine().Now();
  ShutDown();
  const double waited = platform::SecondsFromTicks(run.machine().Now() - start);
  EXPECT_GE(waited, 0.5);
  EXPECT_LT(waited, 1.0);
  EXPECT_TRUE(Sb.FadeRequest);
}

}  // namespace

// "DOS-Shell" in the whole program, run headless: a script stands in for the command interpreter,
// and the song (a steady square tone on the UltraSound) must sound while it runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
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
constexpr size_t kVideoBytes = 393216;

class DosShellRun : public ProgramRunTest {
 protected:
  DosShellRun() : ProgramRunTest("qbx_shell") {}

  void SetUp() override {
    ProgramRunTest::SetUp();
    // One note whose looped square sample sounds without a break.
    WriteDriveFile("Datamod.QBX", SquareSong({{0, 32, 428}}));
  }

  // A shell script at path, executable or not.
  static void WriteScript(const fs::path& path, const std::string& body, bool executable = true) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read);
  }

  // Runs the program; comspec, when given, becomes --env COMSPEC=...; without it the host's
  // COMSPEC is removed and SHELL names /bin/sh, so the machine falls back on the host shell.
  ProgramRun Start(const std::string& script, const std::string* comspec, int maxFrames = 2000) {
    std::vector<std::string> args = ProgramArguments(script, maxFrames);
    args.push_back("--audio-out");
    args.push_back((work_ / "audio.wav").string());
    if (comspec != nullptr) args.push_back("--env=COMSPEC=" + *comspec);
    return RunProgram(std::move(args), [] {
      ::unsetenv("COMSPEC");
      ::setenv("SHELL", "/bin/sh", 1);
    });
  }

  std::string DriveFile(const std::string& name) const {
    const std::vector<uint8_t> bytes = ReadDriveFile(name);
    return {bytes.begin(), bytes.end()};
  }
};

// The quietest stretch of 20 ms between two script frames, as the level around its own mean.
double QuietestLevel(const std::vector<int32_t>& audio, int firstFrame, int endFrame) {
  constexpr size_t kWindow = kAudioRate / 50;
  const size_t first = static_cast<size_t>(firstFrame) * kAudioRate / kFramesPerSecond;
  const size_t end = static_cast<size_t>(endFrame) * kAudioRate / kFramesPerSecond;
  if (end > audio.size() || end < first + kWindow) return 0;
  double quietest = 1e9;
  for (size_t at = first; at + kWindow <= end; at += kWindow) {
    double mean = 0;
    for (size_t i = at; i < at + kWindow; ++i) mean += audio[i];
    mean /= kWindow;
    double power = 0;
    for (size_t i = at; i < at + kWindow; ++i) power += (audio[i] - mean) * (audio[i] - mean);
    quietest = std::min(quietest, std::sqrt(power / kWindow));
  }
  return quietest;
}

// The title "+ Menu +" stands on row 7 in colour 215.
bool ShowsMenu(const std::vector<uint8_t>& dump) {
  if (dump.size() < kVideoBytes) return false;
  int ink = 0;
  for (int y = 112; y < 128; ++y)
    for (int x = 280; x < 344; ++x) ink += dump[640 * y + x] == 215;
  return ink > 0;
}

// The DAC bytes of colours [first, last] in a dump.
std::vector<uint8_t> Colours(const std::vector<uint8_t>& dump, int first, int last) {
  if (dump.size() < kVideoBytes + 768) return {};
  return {dump.begin() + static_cast<long>(kVideoBytes + 3 * first),
          dump.begin() + static_cast<long>(kVideoBytes + 3 * (last + 1))};
}

// From the menu (up at frame 153, where before is dumped) down to "DOS-Shell" and Enter at frame
// 158; 8 frames later during is dumped, afterWait frames after the Enter after is dumped, then
// "Exit program".
constexpr int kShellFrame = 158;
std::string Script(const std::string& before, const std::string& during, int afterWait,
                   const std::string& after, char device = 'G') {
  return std::string("key ") + device + "\nwait 3\nkey Space\nwait 150\n" + before +
         "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nwait 5\nkey Enter\nwait 8\n" + during +
         "wait " + std::to_string(afterWait - 8) + "\n" + after +
         "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nwait 10\nkey Enter\n";
}

struct WritingCase {
  const char* name;
  bool onDrive;  // the script lies on drive C: and COMSPEC names it as C:\RUN.SH
  char device;   // the answer to the sound question
};
void PrintTo(const WritingCase& c, std::ostream* out) {
  *out << c.name;
}

class ShellScript : public DosShellRun, public ::testing::WithParamInterface<WritingCase> {};

TEST_P(ShellScript, RunsInTheDriveWithNoArgumentsWhileTheMusicPlaysAndTheColoursComeBack) {
  if (!fs::exists(drive_ / "Datafile.qbx")) GTEST_SKIP() << "no Datafile.qbx built";
  // The script sleeps 0.3 s: machine time goes on at the wall clock's pace meanwhile.
  const std::string body = "sleep 0.3\necho \"$#\" > WRITTEN.TXT\n";
  const std::string comspec = GetParam().onDrive ? "C:\\RUN.SH" : (work_ / "run.sh").string();
  WriteScript(GetParam().onDrive ? drive_ / "RUN.SH" : work_ / "run.sh", body);

  const ProgramRun run = Start(Script(DumpLine("before.bin"), DumpLine("during.bin"), 150,
                                      DumpLine("after.bin"), GetParam().device),
                               &comspec);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(DriveFile("WRITTEN.TXT"), "0\n");  // the command line " " gave no arguments

  const std::vector<uint8_t> before = Dump("before.bin");
  const std::vector<uint8_t> after = Dump("after.bin");
  EXPECT_TRUE(ShowsMenu(after));
  // Machine time went on while the script slept: 8 frames after the Enter the text mode's
  // colours still stand in the DAC.
  const std::vector<uint8_t> during = Dump("during.bin");
  ASSERT_EQ(during.size(), kVideoBytes + 768);
  EXPECT_NE(Colours(during, 0, 15), Colours(before, 0, 15));
  ASSERT_FALSE(Colours(before, 201, 215).empty());
  EXPECT_EQ(Colours(after, 201, 215), Colours(before, 201, 215));
  EXPECT_EQ(Colours(after, 249, 255), Colours(before, 249, 255));

  // 0.3 s of the script is about 21 frames; the song sounds through them and after.
  const std::vector<int32_t> audio = MixedAudio();
  EXPECT_GT(QuietestLevel(audio, kShellFrame + 1, kShellFrame + 15), 200);
  EXPECT_GT(QuietestLevel(audio, 100, kShellFrame + 140), 200);
}

INSTANTIATE_TEST_SUITE_P(Interpreters, ShellScript,
                         ::testing::Values(WritingCase{"HostPathUltraSound", false, 'G'},
                                           WritingCase{"DrivePathUltraSound", true, 'G'},
                                           WritingCase{"HostPathSoundBlaster", false, 'S'}),
                         [](const auto& param) { return std::string(param.param.name); });

struct NoShellCase {
  const char* name;
  const char* comspec;  // nullptr: not set at all, so the host's shell runs on the empty input
};
void PrintTo(const NoShellCase& c, std::ostream* out) {
  *out << c.name;
}

class NoShell : public DosShellRun, public ::testing::WithParamInterface<NoShellCase> {};

TEST_P(NoShell, TheMenuIsBackAtOnce) {
  if (!fs::exists(drive_ / "Datafile.qbx")) GTEST_SKIP() << "no Datafile.qbx built";
  WriteScript(work_ / "locked.sh", "echo x > WRITTEN.TXT\n", false);
  std::string comspec = GetParam().comspec == nullptr ? "" : GetParam().comspec;
  if (comspec == "locked") comspec = (work_ / "locked.sh").string();
  const ProgramRun run = Start(Script("", "", 10, DumpLine("after.bin")),
                               GetParam().comspec == nullptr ? nullptr : &comspec);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(ShowsMenu(Dump("after.bin")));
  EXPECT_FALSE(fs::exists(drive_ / "WRITTEN.TXT"));
  EXPECT_GT(QuietestLevel(MixedAudio(), 100, kShellFrame + 60), 200);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoShell,
                         ::testing::Values(NoShellCase{"Empty", ""},
                                           NoShellCase{"Missing", "/nonexistent/command.com"},
                                           NoShellCase{"MissingOnDrive", "C:\\COMMAND.COM"},
                                           NoShellCase{"NotExecutable", "locked"},
                                           NoShellCase{"HostShellOnEmptyInput", nullptr}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
